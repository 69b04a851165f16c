// --watch: a map rewritten while its level runs is reloaded with the player and the camera target
// where they were; a broken rewrite keeps the running level, and the next good one reloads again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/core/World.h"
#include "engine/data/LevelWatcher.h"
#include "engine/data/TiledLevelLoader.h"
#include "game/core/CameraTarget.h"
#include "game/core/PlayerPlace.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/Tags.h"
#include "support/expected_log.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

eng::GameObject* CameraTargetOf(eng::World& world) {
  for (auto& o : world.objects())
    if (o && o->Get<game::CameraTarget>()) return o.get();
  return nullptr;
}

class WatchedLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    app::RegisterAllComponents();
    game::ResetRunState();
    game::SaveData::ResetForTests();
    folder = fs::temp_directory_path() / ("tidelark-watch-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "levels");
    // The copy reads its tileset and backdrops through the same relative paths as the original.
    const fs::path built = TIDELARK_BUILT_ASSETS;
    fs::create_directory_symlink(fs::absolute(built / "tilesets"), folder / "tilesets");
    fs::create_directory_symlink(fs::absolute(built / "backdrops"), folder / "backdrops");
    original = ReadAll(fs::path(TIDELARK_SOURCE_ASSETS) / "levels" / "1-1.tmj");
    map = folder / "levels" / "1-1.tmj";
    Write(original);
    std::ofstream(folder / "input.txt") << "0 down Right\n";

    eng::RuntimeOptions options;
    options.headless = true;
    options.dataDir = (folder / "data").string();
    options.inputFile = (folder / "input.txt").string();
    options.levelFile = map.string();
    options.watch = true;
    options.watchIntervalSeconds = 0;  // every frame, so the test needs no clock
    runtime = std::make_unique<eng::Runtime>();
    runtime->builder().SetMapLoader(eng::BuildTiledLevel);
    std::string error;
    ASSERT_TRUE(runtime->Init(options, &error)) << error;
    runtime->beforeLevelReload = [this] { place = game::PlayerPlace::Take(runtime->world()); };
    runtime->afterLevelReload = [this] { place.Restore(runtime->world()); };
    ASSERT_TRUE(runtime->world().LoadSceneNow("1-1", &error)) << error;
  }
  void TearDown() override {
    runtime.reset();
    fs::remove_all(folder);
  }
  // Rewrites the map with a modification time surely unlike the last one.
  void Write(const std::string& text) {
    std::ofstream(map, std::ios::trunc) << text;
    fs::last_write_time(map, fs::file_time_type::clock::now() + std::chrono::seconds(++writes));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      runtime->Step();
  }
  eng::GameObject* Player() { return runtime->world().FindWithTag(game::tags::kPlayer); }

  fs::path folder, map;
  std::string original;
  int writes = 0;
  game::PlayerPlace place;
  std::unique_ptr<eng::Runtime> runtime;
};

TEST_F(WatchedLevel, AnEditReloadsInPlaceAndABrokenOneKeepsTheLevel) {
  test_support::ExpectedLog expectedLog(
      {"not valid JSON", "which cannot be read; keeping the running level"});
  Frames(180);  // walk right a few seconds
  ASSERT_NE(Player(), nullptr);
  const eng::Vec2 walked = Player()->position();
  ASSERT_GT(walked.x, 1.0f) << "the player never walked; the test shows nothing";
  ASSERT_NE(CameraTargetOf(runtime->world()), nullptr);
  const eng::Vec2 target = CameraTargetOf(runtime->world())->position();

  // A good edit: the camera target gets a name, which only the new scene can have.
  std::string edited = original;
  const std::string unnamed = "\"name\": \"\", \"type\": \"player/CameraTarget\"";
  ASSERT_NE(edited.find(unnamed), std::string::npos);
  edited.replace(edited.find(unnamed), unnamed.size(),
                 "\"name\": \"WatchMarker\", \"type\": \"player/CameraTarget\"");
  std::shared_ptr<eng::GameObject> oldPlayer;
  for (auto& o : runtime->world().objects())
    if (o.get() == Player()) oldPlayer = o;
  eng::Ref<eng::GameObject> oldPlayerRef(oldPlayer);
  oldPlayer.reset();
  Write(edited);
  runtime->Step();
  EXPECT_EQ(oldPlayerRef.get(), nullptr) << "the scene was not rebuilt";
  EXPECT_NE(runtime->world().FindByName("WatchMarker"), nullptr) << "the edit did not show";
  ASSERT_NE(Player(), nullptr);
  EXPECT_NEAR(Player()->position().x, walked.x, 0.1f) << "the player went back to the start";
  EXPECT_NEAR(Player()->position().y, walked.y, 0.3f);
  EXPECT_NEAR(CameraTargetOf(runtime->world())->position().x, target.x, 0.1f);

  // A broken edit: the running level goes on, the player still walking.
  Frames(30);
  eng::GameObject* running = Player();
  const float x = running->position().x;
  for (const std::string& broken :
       {std::string("{ \"width\": "), original.substr(0, original.size() / 2),
        std::string(original).replace(original.find("stage1.tsj"), 10, "nosuch.tsj")}) {
    Write(broken);
    Frames(10);
    EXPECT_EQ(Player(), running) << "a broken map cost the running level";
    EXPECT_NE(runtime->world().FindByName("WatchMarker"), nullptr);
  }
  EXPECT_GT(Player()->position().x, x) << "the level stopped running";

  // Mended again: it reloads, from where the player has walked to.
  const float now = Player()->position().x;
  Write(original);
  runtime->Step();
  EXPECT_NE(Player(), running);
  EXPECT_EQ(runtime->world().FindByName("WatchMarker"), nullptr);
  EXPECT_NEAR(Player()->position().x, now, 0.1f);

  // Away from the level (its tally, a bonus stage) an edit waits until the level runs again.
  std::string error;
  ASSERT_TRUE(runtime->world().LoadSceneNow("GameOver", &error)) << error;
  Write(edited);
  Frames(5);
  EXPECT_EQ(runtime->world().sceneName(), "GameOver")
      << "an edit pulled the game back into the level";
  ASSERT_TRUE(runtime->world().LoadSceneNow("1-1", &error)) << error;
  Frames(1);
  EXPECT_NE(runtime->world().FindByName("WatchMarker"), nullptr)
      << "the edit made meanwhile was lost";
}

TEST(LevelWatcherSource, AGeneratedMapIsWatchedThroughItsLevelFile) {
  test_support::ExpectedLog expectedLog({"changed, but there is no levelgen at"});
  const fs::path folder =
      fs::temp_directory_path() / ("tidelark-watch-src-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "src");
  std::ofstream(folder / "A.tmj") << "{}";
  std::ofstream(folder / "B.tmj") << "{}";
  std::ofstream(folder / "src" / "A.level") << "include kit.kit\n";
  EXPECT_EQ(eng::LevelWatcher::SourceOf((folder / "A.tmj").string()),
            (folder / "src" / "A.level").string());
  EXPECT_EQ(eng::LevelWatcher::SourceOf((folder / "B.tmj").string()), "") << "no source";
  EXPECT_EQ(eng::LevelWatcher::SourceOf((folder / "src" / "A.level").string()), "");

  // A changed source with no levelgen to run: no reload, and the map itself is still watched.
  eng::LevelWatcher watcher((folder / "A.tmj").string(), (folder / "no-levelgen").string());
  EXPECT_FALSE(watcher.Poll());
  fs::last_write_time(folder / "src" / "A.level",
                      fs::file_time_type::clock::now() + std::chrono::seconds(5));
  EXPECT_FALSE(watcher.Poll()) << "a source that could not be regenerated reported a change";
  fs::last_write_time(folder / "A.tmj", fs::file_time_type::clock::now() + std::chrono::seconds(5));
  EXPECT_TRUE(watcher.Poll());
  EXPECT_FALSE(watcher.Poll());
  fs::remove_all(folder);
}

}  // namespace
