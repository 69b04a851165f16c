// Asset roots listed from their index.txt, as inside an Android package where no folder can be
// listed, read through SDL_RWops: the index's rules, the catalogue built from it, and the whole
// game started from roots packed as the Android build packs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/data/Assets.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/platform/AssetIndex.h"
#include "engine/platform/Files.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "support/expected_log.h"

namespace {
namespace fs = std::filesystem;
using eng::AssetIndex;
using eng::AssetListing;

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// What the Android build does to a root: every file below it, one '/'-separated line each.
void WriteIndexOf(const fs::path& root) {
  std::string text;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().filename() != "index.txt")
      text += fs::relative(entry.path(), root).generic_string() + "\n";
  WriteText(root / "index.txt", text);
}

class AssetIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("tidelark-index-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST(AssetIndexText, LinesAreCleanedAndUnsafeOnesSkipped) {
  AssetIndex index = AssetIndex::FromText(
      "pkg",
      "scenes/Entry.json\r\n./levels//1-1.tmj\n# a comment\n\n../outside.json\n"
      "/etc/passwd\nlevels/../../up.tmj\nindex.txt\ntemplates/hud/Touch.json\n"
      "templates/Top.json\nscenes/notes.txt");
  struct Case {
    const char* relative;
    bool listed;
  };
  for (const Case& c :
       {Case{"scenes/Entry.json", true}, Case{"levels/1-1.tmj", true},
        Case{"./levels/1-1.tmj", true}, Case{"../outside.json", false}, Case{"outside.json", false},
        Case{"/etc/passwd", false}, Case{"etc/passwd", false}, Case{"up.tmj", false},
        Case{"index.txt", false}, Case{"# a comment", false}})
    EXPECT_EQ(index.Contains(c.relative), c.listed) << c.relative;
  EXPECT_EQ(index.List("scenes", ".json"), std::vector<std::string>{"scenes/Entry.json"});
  EXPECT_EQ(index.List("templates", ".json"), std::vector<std::string>{"templates/Top.json"})
      << "without recursion only the folder itself";
  EXPECT_EQ(index.List("templates", ".json", true),
            (std::vector<std::string>{"templates/Top.json", "templates/hud/Touch.json"}));
  EXPECT_EQ(index.PathOf("levels/1-1.tmj"), "pkg/levels/1-1.tmj");
  EXPECT_EQ(index.RelativeOf("pkg/levels/1-1.tmj"), "levels/1-1.tmj");
  EXPECT_FALSE(index.RelativeOf("pkgx/levels/1-1.tmj"));
}

TEST_F(AssetIndexTest, AnIndexOnlyRootIsListedFromItsIndexAlone) {
  test_support::ExpectedLog expectedLog({"is neither a folder nor has"});
  fs::path src = root_ / "src";
  fs::path built = root_ / "built";
  WriteText(src / "scenes/Listed.json", R"({"objects": []})");
  WriteText(src / "scenes/OnDiskOnly.json", R"({"objects": []})");
  WriteText(src / "levels/1-1.tmj", "{}");
  WriteText(src / "templates/hud/Touch.json", R"({"name": "Touch"})");
  WriteText(src / "index.txt", "scenes/Listed.json\nlevels/1-1.tmj\ntemplates/hud/Touch.json\n");
  WriteText(built / "audio/jump.wav", "RIFF");
  WriteText(built / "tilesets/stage1.tsj", "{}");
  WriteText(built / "index.txt", "audio/jump.wav\ntilesets/stage1.tsj\n");

  eng::Assets assets;
  assets.SetRoots(src.string(), built.string(), AssetListing::IndexOnly);
  EXPECT_EQ(assets.SceneNames(), (std::vector<std::string>{"1-1", "Listed"}))
      << "a scene on disk but not in the index must not be seen";
  ASSERT_TRUE(assets.ScenePath("Listed"));
  EXPECT_EQ(*assets.ScenePath("Listed"), (src / "scenes/Listed.json").string());
  std::string error;
  const auto* touch = assets.Template("hud/Touch", &error);
  ASSERT_TRUE(touch) << error;
  EXPECT_EQ(touch->value("name", ""), "Touch");
  EXPECT_EQ(assets.Resolve("audio/jump.wav"), (built / "audio/jump.wav").string());
  EXPECT_EQ(assets.Resolve("audio/none.wav"), (src / "audio/none.wav").string());
  EXPECT_TRUE(assets.Exists("levels/1-1.tmj"));
  EXPECT_TRUE(assets.FileExists((built / "tilesets/stage1.tsj").string()));
  EXPECT_FALSE(assets.FileExists((src / "scenes/OnDiskOnly.json").string()))
      << "inside an indexed root the index answers, not the disk";

  // The same folders listed from the file system see everything.
  eng::Assets desktop;
  desktop.SetRoots(src.string(), built.string());
  EXPECT_TRUE(desktop.ScenePath("OnDiskOnly"));

  EXPECT_TRUE(AssetIndex::IsRoot(src.string()));
  EXPECT_FALSE(AssetIndex::IsRoot((root_ / "nowhere").string()));

  // A root with neither a folder listing nor an index lists nothing rather than failing.
  eng::Assets missing;
  missing.SetRoots((root_ / "nowhere").string(), "", AssetListing::IndexOnly);
  EXPECT_TRUE(missing.SceneNames().empty());
}

TEST_F(AssetIndexTest, TheGameRunsFromRootsPackedAsOnAPhone) {
  // The source root as the Android build packs it: the repository's assets without the art and
  // sound sources, with an index. The built root is this build's, indexed by the asset build.
  fs::path src = root_ / "src";
  fs::path repo = TIDELARK_SOURCE_ASSETS;
  fs::create_directories(src);
  // What the Android package holds of the sources: all but the art, sound and level sources,
  // with the maps, scenes and templates packed.
  for (const auto& part : fs::directory_iterator(repo)) {
    const std::string name = part.path().filename().string();
    if (name == "art" || name == "sound") continue;
    fs::copy(part.path(), src / name, fs::copy_options::recursive);
  }
  fs::remove_all(src / "levels/src");
  // The maps, scenes and templates as the asset build packs them for the package.
  const fs::path packed = fs::path(TIDELARK_BUILT_ASSETS).parent_path() / "package";
  ASSERT_TRUE(fs::exists(packed / "levels/1-1.tmj")) << "the asset build packs the level data";
  fs::copy(packed, src, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const auto bytes = eng::ReadFileBytes((src / "levels/1-1.tmj").string());
  ASSERT_TRUE(bytes && bytes->size() > 2 && (*bytes)[0] == 0x1f && (*bytes)[1] == 0x8b)
      << "the packed map is compressed";
  ASSERT_EQ(eng::ReadFileBytes((src / "scenes/Entry.json").string())
                .value_or(std::vector<std::uint8_t>{0})[0],
            0x1f)
      << "the packed scene is compressed";
  WriteIndexOf(src);
  ASSERT_TRUE(fs::exists(fs::path(TIDELARK_BUILT_ASSETS) / "index.txt"))
      << "the asset build writes the built assets' index";

  app::RegisterAllComponents();
  game::ResetRunState();
  game::SaveData::ResetForTests();
  eng::RuntimeOptions options;
  options.headless = true;
  options.dataDir = (root_ / "data").string();
  options.sourceAssets = src.string();
  options.assetListing = AssetListing::IndexOnly;
  eng::Runtime runtime;
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  std::string error;
  ASSERT_TRUE(runtime.Init(options, &error)) << error;
  for (const char* scene : {"Entry", "1-1"}) {
    ASSERT_TRUE(runtime.world().LoadSceneNow(scene, &error)) << scene << ": " << error;
    for (int i = 0; i < 10; ++i)
      runtime.Step();
    EXPECT_EQ(runtime.world().sceneName(), scene);
  }
  EXPECT_TRUE(runtime.world().FindByName("Player")) << "the level was built from the packed map";
  runtime.world().Clear();
  game::SaveData::ResetForTests();
  game::ResetRunState();
}

}  // namespace
