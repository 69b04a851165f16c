// The save holder in a scene: first launch, reading on start, partial writes, a broken file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Registry.h"
#include "engine/core/World.h"
#include "engine/data/SceneBuilder.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"

namespace {

namespace fs = std::filesystem;
using game::GameData;
using game::SaveData;
using game::SaveManager;

// Each value differs from its counterpart in kMenuLevelData, so a holder that kept even one
// level-data field would not compare equal to this record.
constexpr GameData kSaved{3, 2, 1, 48250, 2, 1, 2, 17};

class SaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::RegisterAllComponents();
    eng::Time::Reset();
    world.SetBuilder(&builder);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep tests that run at the same time out of each other's
    // folder. Clearing it first covers a leftover from an earlier process with the same id.
    folder_ = fs::temp_directory_path() / "tidelark-save-tests" /
              (std::string("manager-") + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    eng::SetPersistentDataPath(folder_.string());
    SaveData::ResetForTests();
  }
  void TearDown() override {
    SaveData::ResetForTests();
    eng::SetPersistentDataPath("");
    fs::remove_all(folder_);
  }

  // A scene like the main menu: one object holding the save holder with these level-data values.
  SaveManager* BuildScene(const char* fields) {
    // The fields are pasted in as raw JSON members right after a comma, so they must hold at least
    // one member and no trailing comma. A failed build is reported by the expectation, and the
    // caller gets null when no Canvas exists.
    std::string error;
    auto doc = nlohmann::json::parse(std::string(R"({"objects": [{"name": "Canvas",
        "components": [{"type": "SaveManager", )") +
                                     fields + "}]}]}");
    EXPECT_TRUE(builder.BuildJsonScene(world, doc, "Entry.json", &error)) << error;
    auto* canvas = world.FindByName("Canvas");
    return canvas ? canvas->Get<SaveManager>() : nullptr;
  }

  // Resets SaveData before loading, so the answer comes from the file and not from anything
  // remembered since the last write. An empty result compares unequal to any GameData, so a
  // missing save fails the expectation.
  std::optional<GameData> OnDisk() const {
    SaveData::ResetForTests();
    return SaveData::LoadGame();
  }

  // Declaration order matters: the builder is constructed from the assets, and the world, which is
  // given the builder's address in SetUp, is destroyed before it.
  eng::Assets assets;
  eng::SceneBuilder builder{assets};
  eng::World world;
  fs::path folder_;
};

constexpr const char* kMenuLevelData =
    R"("stageNo": 0, "levelNo": 1, "lifeCount": 2, "score": 0, "checkPoint": 0,
       "potCollected": 0, "projectileNo": 0, "ringCount": 0)";

TEST_F(SaveManagerTest, FirstLaunchWritesTheHoldersLevelData) {
  auto* holder = BuildScene(kMenuLevelData);
  ASSERT_TRUE(holder);
  EXPECT_FALSE(eng::FileExists(SaveData::SavePath())) << "nothing is written before the start";
  world.Frame();
  EXPECT_EQ(OnDisk(), (GameData{0, 1, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(OnDisk()->stageNo, 0) << "stage 0: no game to continue";
}

TEST_F(SaveManagerTest, StartTakesTheSavedValuesOverTheLevelData) {
  ASSERT_TRUE(SaveData::SaveGame(kSaved));
  auto* holder = BuildScene(kMenuLevelData);
  ASSERT_TRUE(holder);
  world.Frame();
  EXPECT_EQ(holder->Record(), kSaved);
  EXPECT_EQ(OnDisk(), kSaved) << "reading on start must not change the file";
}

// SaveGame stores the holder's whole record, so the six fields left alone survive because the
// first frame read them from the file. LoadGame is checked before OnDisk, since OnDisk resets
// SaveData.
TEST_F(SaveManagerTest, PartialWriteKeepsTheFieldsReadOnStart) {
  ASSERT_TRUE(SaveData::SaveGame(kSaved));
  auto* holder = BuildScene(kMenuLevelData);
  ASSERT_TRUE(holder);
  world.Frame();
  // A death: the level manager drops the weapon and stores one life less.
  holder->projectileNo = 0;
  holder->lifeCount = -1;
  ASSERT_TRUE(SaveData::SaveGame(*holder));
  GameData expected = kSaved;
  expected.projectileNo = 0;
  expected.lifeCount = -1;
  EXPECT_EQ(SaveData::LoadGame(), expected);
  EXPECT_EQ(OnDisk(), expected);
}

TEST_F(SaveManagerTest, NextScenesHolderReadsWhatThisSceneWrote) {
  auto* first = BuildScene(kMenuLevelData);
  ASSERT_TRUE(first);
  world.Frame();
  first->stageNo = 1;
  first->levelNo = 4;
  ASSERT_TRUE(SaveData::SaveGame(*first));

  // A second world plays the next scene. Its holder gets no level data, so stage 1 and level 4 can
  // come from the file alone.
  eng::World next;
  auto* holder = next.CreateObject("Canvas")->Add<SaveManager>();
  next.Frame();
  EXPECT_EQ(holder->stageNo, 1);
  EXPECT_EQ(holder->levelNo, 4);
  EXPECT_EQ(holder->lifeCount, 2);
}

TEST_F(SaveManagerTest, BrokenFileIsKeptAsideAndTheHolderStartsFromItsLevelData) {
  const std::vector<std::uint8_t> broken = {0x00, 0x01, 0x00};
  ASSERT_TRUE(eng::WriteFileAtomic(SaveData::SavePath(), broken));
  auto* holder = BuildScene(kMenuLevelData);
  ASSERT_TRUE(holder);
  world.Frame();
  EXPECT_EQ(holder->Record(), (GameData{0, 1, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(OnDisk(), holder->Record());
  EXPECT_EQ(eng::ReadFileBytes(SaveData::SavePath() + ".bad"), broken);
}

}  // namespace
