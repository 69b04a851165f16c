// Whether the creatures and pick-ups a player must see stand out from the backdrops of the stage
// they live in, measured on the built atlases and backdrop images. A figure reads where its edge
// does: each pixel of its outermost ring, or the pixel just inside it (a light rim round a dark
// outline covers dark and light backdrops alike), must reach 3:1 against the backdrop layer's
// average colour, the usual bar for shapes that must be seen. Nearly the whole edge must read
// against every layer, sky and hills, of the stage.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/PixelImage.h"

namespace {
using Json = nlohmann::json;

struct Rgb {
  double r, g, b;
};

double Luminance(const Rgb& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(const Rgb& a, const Rgb& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ToRgb(const eng::Rgba8& p) {
  return {p.r / 255.0, p.g / 255.0, p.b / 255.0};
}

const std::string kBuilt = TIDELARK_BUILT_ASSETS;

// The average colour of a backdrop layer's opaque pixels.
std::optional<Rgb> LayerColour(const std::string& layer) {
  auto image = eng::LoadImage(kBuilt + "/backdrops/background_" + layer + ".png");
  if (!image) return std::nullopt;
  double r = 0, g = 0, b = 0, n = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      if (const auto& p = image->At(x, y); p.a >= 128) r += p.r, g += p.g, b += p.b, ++n;
  if (n == 0) return std::nullopt;
  return Rgb{r / n / 255, g / n / 255, b / n / 255};
}

// The share of a frame's edge that reads against `behind`.
std::optional<double> EdgeThatReads(const std::string& atlas, const std::string& frame,
                                    const Rgb& behind) {
  std::ifstream in(kBuilt + "/sprites/" + atlas + ".json");
  const Json index = Json::parse(in, nullptr, false);
  auto image = eng::LoadImage(kBuilt + "/sprites/" + atlas + ".png");
  if (!image || index.is_discarded() || !index["frames"].contains(frame)) return std::nullopt;
  const Json& f = index["frames"][frame]["frame"];
  const int x0 = f["x"], y0 = f["y"], w = f["w"], h = f["h"];
  auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && image->At(x0 + x, y0 + y).a >= 128;
  };
  auto reads = [&](int x, int y) {
    return solid(x, y) && Contrast(ToRgb(image->At(x0 + x, y0 + y)), behind) >= 3.0;
  };
  int edge = 0, read = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!solid(x, y)) continue;
      const int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
      bool outer = false, ok = reads(x, y);
      for (int k = 0; k < 4; ++k)
        if (!solid(x + dx[k], y + dy[k])) {
          outer = true;
          ok = ok || reads(x - dx[k], y - dy[k]);  // the pixel just inside, opposite the gap
        }
      if (!outer) continue;
      ++edge;
      read += ok;
    }
  if (edge == 0) return std::nullopt;
  return double(read) / edge;
}

struct Case {
  const char* atlas;
  const char* frame;
  std::vector<const char*> layers;  // the backdrop layers it is seen against
};

TEST(SpriteReadability, CreaturesAndFruitStandOutFromTheirStagesBackdrops) {
  const std::vector<const char*> cave = {"stage3_sky", "stage3_far", "stage3_near",
                                         "stage3_ceiling"};
  const std::vector<const char*> coast = {"stage2_sky", "stage2_far", "stage2_near"};
  const std::vector<const char*> meadow = {"sky", "hills_far", "hills_near"};
  const Case cases[] = {
      {"enemies", "bat_0", cave},        {"enemies", "bat_1", cave},
      {"enemies", "spider_0", cave},     {"enemies", "spider_1", cave},
      {"enemies", "swordfish_0", coast}, {"enemies", "swordfish_1", coast},
      {"items", "grapes", cave},         {"world", "fairy_0", meadow},
      {"world", "fairy_1", meadow},      {"world", "fairy_0", coast},
      {"enemies", "snail_0", meadow},    {"enemies", "crow_0", meadow},
  };
  for (const Case& c : cases)
    for (const char* layer : c.layers) {
      const auto behind = LayerColour(layer);
      ASSERT_TRUE(behind) << "no backdrop " << layer;
      const auto share = EdgeThatReads(c.atlas, c.frame, *behind);
      ASSERT_TRUE(share) << "no frame " << c.atlas << "/" << c.frame;
      EXPECT_GE(*share, 0.9) << c.atlas << "/" << c.frame << " on " << layer << ": only "
                             << int(*share * 100) << "% of its edge reads";
    }
}

// The measure on a made-up case: a frame of the hero against black and white backdrops, whose
// light skin and dark outline each read against one of them.
TEST(SpriteReadability, TheMeasureSeesBothKindsOfEdge) {
  EXPECT_NEAR(Contrast({0, 0, 0}, {1, 1, 1}), 21, 1e-9);
  const auto onBlack = EdgeThatReads("hero", "idle", {0, 0, 0});
  const auto onSkin = EdgeThatReads("hero", "idle", {0xf2 / 255.0, 0xc5 / 255.0, 0x9b / 255.0});
  ASSERT_TRUE(onBlack && onSkin);
  EXPECT_LT(*onBlack, 0.9) << "the hero has no light rim: its dark outline vanishes on black";
  EXPECT_GT(*onSkin, 0.9) << "its dark outline reads on a light backdrop";
}

}  // namespace
