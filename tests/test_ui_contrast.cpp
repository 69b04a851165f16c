// Every text of every scene and template against what it is drawn on: the images of its own
// object and of its parents (buttons, panels, dims), each tinted sprite taken at the average
// colour of its middle. The pixel font's letters are a light fill inside a dark rim, both tinted
// by the text's colour, so a letter reads when its fill stands out from the rim or from what is
// behind. A text over nothing of the UI (the world shows behind it) is not judged here. Readable
// means a contrast of at least 4.5:1, the usual bar for small text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/PixelImage.h"

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Rgba {
  double r = 1, g = 1, b = 1, a = 1;
};

std::optional<Rgba> ReadColor(const Json& v) {
  if (v.is_array() && v.size() >= 3) {
    Rgba c{v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), 1};
    if (v.size() > 3) c.a = v[3].get<double>();
    return c;
  }
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.size() < 7 || s[0] != '#') return std::nullopt;
    auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0; };
    Rgba c{byte(1), byte(3), byte(5), 1};
    if (s.size() >= 9) c.a = byte(7);
    return c;
  }
  return std::nullopt;
}

double Luminance(const Rgba& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(const Rgba& a, const Rgba& b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The average colour of a sprite's middle half (its border and corners left out), from the
// built atlas; nothing when the sprite is unknown or mostly see-through there.
class Sprites {
 public:
  // The lightest and the darkest colour of a glyph of the font: its fill and its rim.
  std::optional<std::pair<Rgba, Rgba>> Glyph() {
    auto& a = Atlas("ui");
    if (!a.image || !a.frames.contains("font_A")) return std::nullopt;
    const Json& f = a.frames["font_A"]["frame"];
    std::optional<Rgba> light, dark;
    for (int y = f["y"]; y < int(f["y"]) + int(f["h"]); ++y)
      for (int x = f["x"]; x < int(f["x"]) + int(f["w"]); ++x) {
        const auto& p = a.image->At(x, y);
        if (p.a < 128) continue;
        Rgba c{p.r / 255.0, p.g / 255.0, p.b / 255.0, 1};
        if (!light || Luminance(c) > Luminance(*light)) light = c;
        if (!dark || Luminance(c) < Luminance(*dark)) dark = c;
      }
    if (!light || !dark) return std::nullopt;
    return std::pair{*light, *dark};
  }

  std::optional<Rgba> Middle(const std::string& name) {
    auto slash = name.find('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string atlas = name.substr(0, slash), frame = name.substr(slash + 1);
    auto& a = Atlas(atlas);
    if (!a.image || !a.frames.contains(frame)) return std::nullopt;
    const Json& f = a.frames[frame]["frame"];
    int x0 = f["x"], y0 = f["y"], w = f["w"], h = f["h"];
    double r = 0, g = 0, b = 0, n = 0, seen = 0;
    for (int y = y0 + h / 4; y < y0 + h - h / 4; ++y)
      for (int x = x0 + w / 4; x < x0 + w - w / 4; ++x) {
        const auto& p = a.image->At(x, y);
        ++seen;
        if (p.a < 128) continue;
        r += p.r, g += p.g, b += p.b, ++n;
      }
    if (n < seen / 2) return std::nullopt;
    return Rgba{r / n / 255, g / n / 255, b / n / 255, 1};
  }

 private:
  struct Loaded {
    std::optional<eng::PixelImage> image;
    Json frames;
  };
  Loaded& Atlas(const std::string& atlas) {
    auto it = atlases_.find(atlas);
    if (it != atlases_.end()) return it->second;
    Loaded l;
    std::string base = std::string(TIDELARK_BUILT_ASSETS) + "/sprites/" + atlas;
    std::ifstream in(base + ".json");
    Json j = Json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("frames")) {
      l.frames = j["frames"];
      l.image = eng::LoadImage(base + ".png");
    }
    return atlases_.emplace(atlas, std::move(l)).first->second;
  }
  std::map<std::string, Loaded> atlases_;
};

struct Finding {
  std::string where;
  std::string text;
  double contrast;
  double againstBehind;  // the letters' fill against what is behind, their rim left out
};

class Walker {
 public:
  // `world`: the colour of the play field behind the canvas, for a HUD drawn over it; without
  // it a text over nothing of the UI is not judged.
  explicit Walker(Sprites& sprites, std::optional<Rgba> world = std::nullopt)
      : sprites_(sprites), world_(world) {}

  void Walk(const Json& o, const std::string& path, std::optional<Rgba> behind, int depth = 0) {
    if (!o.is_object() || depth > 32) return;
    if (depth == 0 && !behind) behind = world_;
    std::string here = path + "/" + o.value("name", std::string("?"));
    std::optional<Rgba> under = behind;
    const Json* text = nullptr;
    if (auto c = o.find("components"); c != o.end() && c->is_array())
      for (const Json& comp : *c) {
        std::string type = comp.value("type", std::string());
        if (type == "Image" && comp.value("enabled", true)) {
          Rgba tint = comp.contains("color") ? ReadColor(comp["color"]).value_or(Rgba{}) : Rgba{};
          std::optional<Rgba> art = Rgba{1, 1, 1, 1};
          if (comp.contains("sprite") && comp["sprite"].is_string())
            art = sprites_.Middle(comp["sprite"].get<std::string>());
          if (!art) continue;  // see-through art: what is behind still shows
          Rgba top{tint.r * art->r, tint.g * art->g, tint.b * art->b, tint.a};
          if (top.a >= 0.999 || under) {
            Rgba base = under.value_or(top);
            under = Rgba{top.a * top.r + (1 - top.a) * base.r, top.a * top.g + (1 - top.a) * base.g,
                         top.a * top.b + (1 - top.a) * base.b, 1};
          }
        } else if (type == "Text") {
          text = &comp;
        }
      }
    if (text && under) {
      std::string words = text->value("text", std::string());
      Rgba colour = text->contains("color") ? ReadColor((*text)["color"]).value_or(Rgba{}) : Rgba{};
      if (colour.a > 0) {
        auto glyph = sprites_.Glyph().value_or(std::pair{Rgba{}, Rgba{0, 0, 0, 1}});
        Rgba fill{colour.r * glyph.first.r, colour.g * glyph.first.g, colour.b * glyph.first.b, 1};
        Rgba rim{colour.r * glyph.second.r, colour.g * glyph.second.g, colour.b * glyph.second.b,
                 1};
        double contrast = std::max(Contrast(fill, *under), Contrast(fill, rim));
        bool blank = words.find_first_not_of(' ') == std::string::npos;
        checked.push_back(
            {here, blank ? "(set while playing)" : words, contrast, Contrast(fill, *under)});
      }
    }
    if (auto t = o.find("template"); t != o.end() && t->is_string()) {
      std::ifstream in(fs::path(TIDELARK_SOURCE_ASSETS) / "templates" /
                       (t->get<std::string>() + ".json"));
      Json def = Json::parse(in, nullptr, false);
      if (def.is_object()) Walk(def, path, behind, depth + 1);
    }
    if (auto ch = o.find("children"); ch != o.end() && ch->is_array())
      for (const Json& child : *ch)
        Walk(child, here, under, depth + 1);
  }

  std::vector<Finding> checked;

 private:
  Sprites& sprites_;
  std::optional<Rgba> world_;
};

std::vector<fs::path> UiFiles() {
  std::vector<fs::path> files;
  for (const char* dir : {"scenes", "templates"})
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TIDELARK_SOURCE_ASSETS) / dir))
      if (e.path().extension() == ".json") files.push_back(e.path());
  return files;
}

TEST(UiContrast, EveryTextIsReadableOnWhatItIsDrawnOn) {
  Sprites sprites;
  int judged = 0;
  for (const fs::path& file : UiFiles()) {
    std::ifstream in(file);
    Json j = Json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << file;
    Walker walker(sprites);
    if (j.contains("objects") && j["objects"].is_array()) {
      for (const Json& o : j["objects"])
        walker.Walk(o, "", std::nullopt);
    } else {
      walker.Walk(j, "", std::nullopt);
    }
    for (const Finding& f : walker.checked) {
      ++judged;
      EXPECT_GE(f.contrast, 4.5) << fs::relative(file, TIDELARK_SOURCE_ASSETS).string() << " "
                                 << f.where << " \"" << f.text << "\": contrast " << f.contrast
                                 << ":1";
    }
  }
  // The dialogs of the menu, the settings, the pause screen and the ads all have panels.
  EXPECT_GT(judged, 40);
}

// The average colour of the top quarter of a backdrop image, where the HUD sits.
std::optional<Rgba> SkyTop(const std::string& layer) {
  auto image = eng::LoadImage(std::string(TIDELARK_BUILT_ASSETS) + "/backdrops/background_" +
                              layer + ".png");
  if (!image) return std::nullopt;
  double r = 0, g = 0, b = 0, n = 0;
  for (int y = 0; y < image->height / 4; ++y)
    for (int x = 0; x < image->width; ++x) {
      const auto& p = image->At(x, y);
      r += p.r, g += p.g, b += p.b, ++n;
    }
  return Rgba{r / n / 255, g / n / 255, b / n / 255, 1};
}

// The level's HUD (score, lives) is drawn over the play field: every text of it must read over
// each stage's sky, through whatever plate it stands on.
TEST(UiContrast, TheHudReadsOverEveryStagesSky) {
  Sprites sprites;
  std::ifstream in(fs::path(TIDELARK_SOURCE_ASSETS) / "templates/flow/LevelCanvas.json");
  const Json hud = Json::parse(in, nullptr, false);
  ASSERT_FALSE(hud.is_discarded());
  for (const char* sky :
       {"sky", "stage2_sky", "stage3_sky", "stage4_sky", "stage5_sky", "stage6_sky"}) {
    const auto behind = SkyTop(sky);
    ASSERT_TRUE(behind) << "no backdrop " << sky;
    Walker walker(sprites, behind);
    walker.Walk(hud, "", std::nullopt);
    bool score = false;
    for (const Finding& f : walker.checked) {
      score = score || f.where.ends_with("Score/Label");
      // The pause screen's own dim and panels are judged by the test above.
      if (f.where.find("PauseScreen") != std::string::npos) continue;
      // Over a moving, busy field the thin rim does not carry the letters: their fill must.
      EXPECT_GE(f.againstBehind, 4.5) << "over " << sky << ": " << f.where << " \"" << f.text
                                      << "\": contrast " << f.againstBehind << ":1";
    }
    EXPECT_TRUE(score) << "the score label was judged";
  }
}

// The measure itself, on colours whose figures are known.
TEST(UiContrast, TheMeasureGivesTheKnownFigures) {
  EXPECT_NEAR(Contrast({0, 0, 0, 1}, {1, 1, 1, 1}), 21, 1e-9);
  EXPECT_NEAR(Contrast({1, 1, 1, 1}, {1, 1, 1, 1}), 1, 1e-9);
  // #777777 on white is the classic just-below-the-bar grey.
  EXPECT_NEAR(Contrast({0x77 / 255.0, 0x77 / 255.0, 0x77 / 255.0, 1}, {1, 1, 1, 1}), 4.48, 0.01);
}

}  // namespace
