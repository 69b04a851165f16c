// The save file as the game uses it: writes, reads, the in-memory copy, broken and missing files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/data/Nrbf.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "game/core/SaveData.h"

namespace {

namespace fs = std::filesystem;
using game::GameData;
using game::SaveData;

// Checks that a record survives both in the save file and in SaveData's in-memory copy. The
// fixture points the data path at a private folder. Tests then go through SaveGame and LoadGame,
// while WriteRaw and ReadFileBytes touch the file without SaveData knowing. The copy outlives a
// single test, so a check of the file has to call ResetForTests before LoadGame, and a check of
// the copy must not.
constexpr GameData kNewGame{1, 1, 2, 0, 0, 0, 0, 0};
constexpr GameData kLastLifeLost{3, 2, -1, 48250, 2, 1, 2, 17};

// Each test gets its own empty data folder and a cold in-memory copy.
class SaveDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name plus process id, so tests run side by side in separate processes do not share a
    // folder.
    folder_ = fs::temp_directory_path() / "tidelark-save-tests" /
              (std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    eng::SetPersistentDataPath(folder_.string());
    SaveData::ResetForTests();
  }
  void TearDown() override {
    // A failed ASSERT leaves the test at once but TearDown still runs, so the switches are put
    // back here for the next test in the same process.
    eng::SetAtomicWriteFailBeforeRenameForTests(false);
    eng::SetCappedReadFailForTests(false);
    SaveData::ResetForTests();
    eng::SetPersistentDataPath("");
    fs::remove_all(folder_);
  }

  std::string SavePath() const { return (folder_ / "save.ovk").string(); }
  std::string BadPath() const { return SavePath() + ".bad"; }
  // Bypasses SaveData, whose in-memory copy therefore knows nothing of the new bytes. A failed
  // ASSERT here returns only from this helper, and the test goes on.
  void WriteRaw(const std::vector<std::uint8_t>& bytes) const {
    ASSERT_TRUE(eng::WriteFileAtomic(SavePath(), bytes));
  }
  // What a fresh start of the game would read from the disk.
  std::optional<GameData> LoadFromDisk() const {
    SaveData::ResetForTests();
    return SaveData::LoadGame();
  }

  fs::path folder_;
};

TEST_F(SaveDataTest, FileIsTheDataFolderPlusSaveOvk) {
  EXPECT_EQ(SaveData::SavePath(), folder_.string() + "/save.ovk");
}

TEST_F(SaveDataTest, WhatIsSavedIsLoadedFieldByField) {
  for (const GameData& data : {GameData{}, kNewGame, kLastLifeLost}) {
    ASSERT_TRUE(SaveData::SaveGame(data));
    EXPECT_EQ(SaveData::LoadGame(), data) << "from the in-memory copy";
    EXPECT_EQ(LoadFromDisk(), data) << "after a restart";
  }
  EXPECT_EQ(LoadFromDisk().value_or(GameData{}).lifeCount, -1)
      << "negative lives come back negative";
}

TEST_F(SaveDataTest, FirstLaunchReadsNoRecordAndLeavesTheFolderEmpty) {
  EXPECT_FALSE(SaveData::LoadGame());
  EXPECT_TRUE(fs::is_empty(folder_)) << "reading must not create a file";
  ASSERT_TRUE(SaveData::SaveGame(kNewGame));
  EXPECT_TRUE(eng::FileExists(SavePath()));
  EXPECT_FALSE(eng::FileExists(BadPath()));
}

TEST_F(SaveDataTest, FileThatIsNotASaveIsKeptAsideAndReadsAsNoRecord) {
  auto real = kLastLifeLost.Encode();
  // Names the same library as a real save, so a matching library name alone must not get a file
  // accepted.
  auto otherClass = eng::EncodeInt32Class({std::string(game::kCodeLibraryName), "Settings", {}});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"truncated save", {real.begin(), real.end() - 5}},
      {"another class", otherClass},
      {"empty file", {}},
      {"a save with a byte too many",
       [&] {
         auto b = real;
         b.push_back(0);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    // The .bad of the previous case goes first, so the check below can only find this case's file.
    fs::remove(BadPath());
    WriteRaw(c.bytes);
    SaveData::ResetForTests();
    EXPECT_FALSE(SaveData::LoadGame()) << c.what;
    EXPECT_FALSE(eng::FileExists(SavePath())) << c.what << ": the broken file should move aside";
    // ReadFileBytes gives an optional, so in the empty-file case a missing .bad still differs from
    // one holding zero bytes.
    EXPECT_EQ(eng::ReadFileBytes(BadPath()), c.bytes) << c.what << ": .bad keeps it unchanged";

    ASSERT_TRUE(SaveData::SaveGame(kNewGame)) << c.what;
    EXPECT_EQ(LoadFromDisk(), kNewGame) << c.what;
    EXPECT_EQ(eng::ReadFileBytes(BadPath()), c.bytes) << c.what << ": a save leaves .bad alone";
  }
}

TEST_F(SaveDataTest, SaveIntoABrokenFileKeepsItAsideFirst) {
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
  WriteRaw(garbage);
  // The copy is still cold from SetUp and no LoadGame has looked at the file, so SaveGame itself
  // must find out that it is no save.
  ASSERT_TRUE(SaveData::SaveGame(kNewGame)) << "a writer that runs before any reader";
  EXPECT_EQ(eng::ReadFileBytes(BadPath()), garbage);
  EXPECT_EQ(LoadFromDisk(), kNewGame);
}

TEST_F(SaveDataTest, ASaveThatCouldNotBeReadIsKeptAsideBeforeANewOneIsWritten) {
  ASSERT_TRUE(SaveData::SaveGame(kLastLifeLost));
  const auto stored = eng::ReadFileBytes(SavePath());
  // Without this, LoadGame would answer from the copy SaveGame left and never meet the failing
  // read.
  SaveData::ResetForTests();
  eng::SetCappedReadFailForTests(true);
  eng::LogCapture log;
  EXPECT_FALSE(SaveData::LoadGame()) << "the run starts without it";
  // The file is readable again when SaveGame comes, yet it must still be set aside: the run
  // started without its contents.
  eng::SetCappedReadFailForTests(false);
  EXPECT_TRUE(log.Contains("save: cannot read " + SavePath()));
  EXPECT_EQ(eng::ReadFileBytes(SavePath()), stored) << "reading failed: the file is left as it was";
  EXPECT_FALSE(eng::FileExists(BadPath()));

  ASSERT_TRUE(SaveData::SaveGame(kNewGame));
  EXPECT_EQ(eng::ReadFileBytes(BadPath()), stored) << "the player's stored game is not lost";
  EXPECT_TRUE(log.Contains("kept it as " + BadPath() + " before writing a new one"));
  EXPECT_EQ(LoadFromDisk(), kNewGame);
}

TEST_F(SaveDataTest, InterruptedWriteKeepsTheOldFile) {
  ASSERT_TRUE(SaveData::SaveGame(kNewGame));
  eng::SetAtomicWriteFailBeforeRenameForTests(true);
  EXPECT_FALSE(SaveData::SaveGame(kLastLifeLost));
  // No reset before this call, so it shows the copy, with lifeCount -1. LoadFromDisk below resets
  // first and shows the file, with lifeCount 2.
  EXPECT_EQ(SaveData::LoadGame(), kLastLifeLost) << "the run goes on with the newer values";
  eng::SetAtomicWriteFailBeforeRenameForTests(false);
  EXPECT_EQ(LoadFromDisk(), kNewGame) << "the file still holds the last complete save";
}

TEST_F(SaveDataTest, FailedWriteIsRetriedByTheNextSaveOfTheSameRecord) {
  ASSERT_TRUE(SaveData::SaveGame(kNewGame));
  eng::SetAtomicWriteFailBeforeRenameForTests(true);
  EXPECT_FALSE(SaveData::SaveGame(kLastLifeLost));
  eng::SetAtomicWriteFailBeforeRenameForTests(false);
  // The copy already equals this record, as the failed save put it there. Skipping on that alone
  // would leave kNewGame in the file, so the need to write must depend on what reached the disk.
  EXPECT_TRUE(SaveData::SaveGame(kLastLifeLost));
  EXPECT_EQ(LoadFromDisk(), kLastLifeLost);
}

TEST_F(SaveDataTest, RepeatedSaveOfTheSameRecordDoesNotWrite) {
  ASSERT_TRUE(SaveData::SaveGame(kLastLifeLost));
  // Someone else replaces the file; an unchanged save must leave it, a changed one replace it.
  auto marker = kNewGame.Encode();
  // No reset follows, so SaveData still takes kLastLifeLost as the stored record. The marker's
  // bytes survive only if all three saves below skip the file.
  WriteRaw(marker);
  for (int frame = 0; frame < 3; ++frame)
    ASSERT_TRUE(SaveData::SaveGame(kLastLifeLost));
  EXPECT_EQ(eng::ReadFileBytes(SavePath()), marker) << "an unchanged record was written again";
  GameData changed = kLastLifeLost;
  changed.lifeCount = -2;
  ASSERT_TRUE(SaveData::SaveGame(changed));
  EXPECT_EQ(eng::ReadFileBytes(SavePath()), changed.Encode());
}

TEST_F(SaveDataTest, ChangingTheDataFolderReadsThatFolder) {
  ASSERT_TRUE(SaveData::SaveGame(kLastLifeLost));
  const fs::path other = folder_ / "other";
  fs::create_directories(other);
  eng::SetPersistentDataPath(other.string());
  // No reset here: the copy from the first folder must not answer for a folder that holds no
  // save.ovk.
  EXPECT_FALSE(SaveData::LoadGame());
  eng::SetPersistentDataPath(folder_.string());
  EXPECT_EQ(SaveData::LoadGame(), kLastLifeLost);
}

TEST_F(SaveDataTest, WithoutADataFolderNothingIsWrittenButTheRunKeepsItsValues) {
  eng::SetPersistentDataPath("");
  SaveData::ResetForTests();
  EXPECT_FALSE(SaveData::SaveGame(kLastLifeLost));
  EXPECT_EQ(SaveData::LoadGame(), kLastLifeLost);
}

TEST_F(SaveDataTest, UnwritableFolderKeepsValuesForTheRun) {
  // Neither level exists, and SaveGame is expected to fail rather than create them.
  eng::SetPersistentDataPath((folder_ / "missing" / "folder").string());
  EXPECT_FALSE(SaveData::SaveGame(kNewGame));
  EXPECT_EQ(SaveData::LoadGame(), kNewGame);
}

}  // namespace
