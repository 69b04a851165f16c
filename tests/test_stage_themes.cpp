// Every stage's kit against what the build made of its theme: the tiles the generator paints, the
// music its SoundManager plays, and a background that fills the view and stays dark under pits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "engine/render/PixelImage.h"
#include "levelgen/LevelLayout.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TIDELARK_SOURCE_ASSETS;
const fs::path kBuilt = TIDELARK_BUILT_ASSETS;
constexpr double kViewHalfHeight = 1.5;  // the camera shows 3 units top to bottom
constexpr double kPixelsPerUnit = 80;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct StageKit {
  int stage = 0;
  levelgen::Kit kit;
};

std::vector<StageKit> Kits() {
  std::vector<StageKit> out;
  const std::regex name("stage([0-9]+)\\.kit");
  for (const auto& entry : fs::directory_iterator(kSource / "levels" / "src")) {
    std::smatch m;
    const std::string file = entry.path().filename().string();
    if (!std::regex_match(file, m, name)) continue;
    out.push_back(
        {std::stoi(m[1]), levelgen::ParseKit(ReadText(entry.path()), entry.path().string())});
  }
  std::sort(out.begin(), out.end(),
            [](const StageKit& a, const StageKit& b) { return a.stage < b.stage; });
  return out;
}

// A path written into a map (relative to assets/levels) as a file of the built assets.
fs::path BuiltFromMap(const std::string& mapPath) {
  return kBuilt / fs::path(mapPath).lexically_relative("..");
}

TEST(StageThemes, EveryStageHasAKitAndItsTilesHoldWhatLayoutsPaint) {
  const auto kits = Kits();
  for (int stage = 1; stage <= 6; ++stage)
    EXPECT_TRUE(
        std::any_of(kits.begin(), kits.end(), [&](const StageKit& k) { return k.stage == stage; }))
        << "no stage" << stage << ".kit";
  for (const auto& [stage, kit] : kits) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    EXPECT_TRUE(fs::exists(BuiltFromMap(kit.tilesetSource))) << kit.tilesetSource;
    const levelgen::TileIds ids = levelgen::LoadTileIds(kit.artFolder);
    for (const char* frame : {"ground_top", "ground_top_left", "ground_top_right", "ground_fill",
                              "ground_left", "ground_right", "slope45_up", "slope45_down",
                              "oneway_left", "oneway_mid", "oneway_right", "ice_top", "ice_fill"})
      EXPECT_NO_THROW(ids.Id(frame)) << frame;
    EXPECT_NO_THROW(ids.Id("slope_steep_up", 1));
    EXPECT_NO_THROW(ids.Id("slope_steep_down", 1));
    // The roles every level of a stage needs from its kit.
    for (const char* role : {"sound", "exit", "exitsign", "checkpoint", "manager", "borders"})
      EXPECT_TRUE(kit.templates.count(role)) << "no \"" << role << "\" role";
  }
}

TEST(StageThemes, EachStagePlaysItsOwnIntroAndTheme) {
  for (const auto& [stage, kit] : Kits()) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    const auto sound = kit.templates.find("sound");
    ASSERT_NE(sound, kit.templates.end());
    const fs::path file = kSource / "templates" / (sound->second.cls + ".json");
    ASSERT_TRUE(fs::exists(file)) << file;
    const auto json = nlohmann::json::parse(ReadText(file));
    EXPECT_EQ(json.value("name", ""), "SoundManager") << "other objects find the music by name";
    std::vector<std::string> clips;
    for (const auto& child : json.at("children"))
      for (const auto& c : child.at("components"))
        if (c.value("type", "") == "AudioSource") {
          clips.push_back(c.value("clip", ""));
          // The music slider sets these; without the flag the effects slider would.
          EXPECT_TRUE(c.value("music", false)) << c.value("clip", "") << " is not marked as music";
        }
    const std::string prefix = "stage" + std::to_string(stage);
    EXPECT_EQ(clips, (std::vector<std::string>{prefix + "_intro", prefix + "_theme"})) << file;
    for (const auto& clip : clips)
      EXPECT_TRUE(fs::exists(kBuilt / "audio" / (clip + ".ogg"))) << clip << " is not built";
  }
}

// The sky covers the whole view, and the nearest layer reaches below the view's bottom with dark,
// opaque rows there: a pit shows darkness, not the sky or a pale band.
TEST(StageThemes, BackdropsFillTheViewAndTheNearLayerIsDarkUnderPits) {
  for (const auto& [stage, kit] : Kits()) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    std::vector<const levelgen::Backdrop*> strips;
    for (const auto& b : kit.backdrops) {
      std::string error;
      const auto image = eng::LoadImage(BuiltFromMap(b.image).string(), &error);
      ASSERT_TRUE(image) << error;
      if (b.repeatX) {
        EXPECT_EQ(b.parallaxY, 0) << b.image << ": a strip keeps its height on screen";
        strips.push_back(&b);
      }
    }
    ASSERT_GE(strips.size(), 2u) << "a sky and at least one parallax layer";
    const auto bottomOf = [](const levelgen::Backdrop& b, const eng::PixelImage& image) {
      return b.y - image.height / kPixelsPerUnit;
    };
    const auto sky = eng::LoadImage(BuiltFromMap(strips.front()->image).string());
    ASSERT_TRUE(sky);
    EXPECT_GE(strips.front()->y, kViewHalfHeight) << strips.front()->image;
    EXPECT_LE(bottomOf(*strips.front(), *sky), -kViewHalfHeight) << strips.front()->image;

    // The near layer is the last strip drawn below the view's middle.
    const levelgen::Backdrop* near = nullptr;
    for (const auto* b : strips)
      if (b->y <= 0) near = b;
    ASSERT_NE(near, nullptr) << "no strip hangs below the view's middle";
    const auto image = eng::LoadImage(BuiltFromMap(near->image).string());
    ASSERT_TRUE(image);
    EXPECT_LE(bottomOf(*near, *image), -kViewHalfHeight)
        << near->image << " ends above the view's bottom";
    // The view's lowest 0.2 units, what a pit shows under the ground, are opaque and dark.
    const int from = int((near->y + kViewHalfHeight - 0.2) * kPixelsPerUnit);
    int pale = 0;
    for (int y = std::max(0, from); y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        const eng::Rgba8 p = image->At(x, y);
        const int luma = (299 * p.r + 587 * p.g + 114 * p.b) / 1000;
        if (p.a < 255 || luma > 60) ++pale;
      }
    EXPECT_EQ(pale, 0) << near->image << ": pale or clear pixels from row " << from;
  }
}

}  // namespace
