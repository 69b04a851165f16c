// The records file (best clear time and score of each level) and how a clear is timed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"
#include "game/flow/EndScene.h"

namespace {

namespace fs = std::filesystem;
using game::LastClear;
using game::LevelId;
using game::LevelRecord;
using game::Records;

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Records and the run state are static and outlive a test, so both are reset before and after each
// one. The path set in SetUp points the records file at a folder of the test's own.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name keeps tests apart and the process id keeps parallel runs of this binary apart,
    // so two runs do not write the same records.txt.
    folder_ = fs::temp_directory_path() / "tidelark-records-tests" /
              (std::string(info->name()) + "-" + std::to_string(::getpid()));
    // A process id can come round again, so a folder left by an interrupted run is emptied before
    // use.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    eng::SetPersistentDataPath(folder_.string());
    Records::ResetForTests();
    game::ResetRunState();
  }
  void TearDown() override {
    // The forced write failure is a global switch. Clearing it here keeps a test that stops
    // halfway from making the writes of the next one fail.
    eng::SetAtomicWriteFailBeforeRenameForTests(false);
    Records::ResetForTests();
    game::ResetRunState();
    eng::SetPersistentDataPath("");
    fs::remove_all(folder_);
  }
  std::string Path() const { return (folder_ / "records.txt").string(); }
  // What a fresh start of the game would read.
  std::optional<LevelRecord> BestFromDisk(LevelId level) const {
    // Dropping the records held in memory makes Best read the file again. The method is const but
    // changes this shared state, so a later Submit compares with what the disk held.
    Records::ResetForTests();
    return Records::Best(level);
  }

  fs::path folder_;
};

// Time and score are judged separately: fewer frames win the time, more points win the score.
// After 2900/4500 and then 3500/7000 the row on disk is 2900/7000, a pair that no single run
// achieved.
TEST_F(RecordsTest, ClearsKeepTheFastestTimeAndTheBestScoreApart) {
  const LevelId level{1, 1};
  EXPECT_FALSE(Records::Best(level));
  EXPECT_FALSE(eng::FileExists(Path())) << "reading must not create the file";

  LastClear first = Records::Submit(level, {3000, 5000});
  EXPECT_TRUE(first.counted && first.newTime && first.newScore && !first.before);
  EXPECT_EQ(BestFromDisk(level), (LevelRecord{3000, 5000}));

  LastClear slower = Records::Submit(level, {3100, 4000});
  EXPECT_FALSE(slower.newTime || slower.newScore);
  // The row as it stood ahead of this clear, which the end screen needs for showing the old best.
  EXPECT_EQ(slower.before, (LevelRecord{3000, 5000}));
  EXPECT_EQ(BestFromDisk(level), (LevelRecord{3000, 5000})) << "a slower, poorer run keeps it";

  LastClear faster = Records::Submit(level, {2900, 4500});
  EXPECT_TRUE(faster.newTime && !faster.newScore);
  LastClear richer = Records::Submit(level, {3500, 7000});
  EXPECT_TRUE(!richer.newTime && richer.newScore);
  EXPECT_EQ(BestFromDisk(level), (LevelRecord{2900, 7000}));

  Records::Submit({6, 4}, {90000, 100});
  Records::ResetForTests();
  EXPECT_EQ(Records::All().size(), 2u) << "other levels stay beside it";

  // Frames must lie between 1 and kMaxFrames. A run outside that range is neither counted nor
  // written, so level 2-1 still has no row on disk.
  EXPECT_FALSE(Records::Submit({2, 1}, {0, 10}).counted) << "no frames: not a clear";
  EXPECT_FALSE(Records::Submit({2, 1}, {Records::kMaxFrames + 1, 10}).counted);
  EXPECT_FALSE(BestFromDisk({2, 1}));
}

TEST_F(RecordsTest, EncodedTableReadsBackAndBrokenTextIsRefused) {
  // Both values of the second row are at their upper limit: 2147483647 is the largest signed
  // 32-bit number, and one more is refused in the cases below.
  game::RecordTable table{{{1, 1}, {3000, 5000}}, {{6, 4}, {Records::kMaxFrames, 2147483647}}};
  EXPECT_EQ(game::RecordsFile::Decode(Bytes(game::RecordsFile::Encode(table))), table);
  // An empty table is a valid file. Decode returns it as a present but empty table, unlike a
  // refusal, which holds no value.
  EXPECT_EQ(game::RecordsFile::Decode(Bytes(game::RecordsFile::Encode({}))), game::RecordTable{});

  const std::string head = "tidelark records 1\n";
  struct Case {
    std::string text;
    std::string why;
  };
  // Decoding is strict, and one bad row refuses the whole text. A doubled space counts as a bad
  // frames field, while anything after the score, even a carriage return, is blamed on the score.
  // A level listed twice is refused instead of one row being picked.
  const Case cases[] = {
      {"", "whole line"},
      {head + "1-1 3000 5000", "whole line"},  // cut short in a write
      {"tidelark records 2\n1-1 3000 5000\n", "start with"},
      {head + "1-1 3000\n", "expected a level"},
      {head + "1-1  3000 5000\n", "frames"},
      {head + "x-1 3000 5000\n", "level name"},
      {head + "1-1 0 5000\n", "frames"},
      {head + "1-1 -5 5000\n", "frames"},
      {head + "1-1 4000001 5000\n", "frames"},
      {head + "1-1 3000 2147483648\n", "score"},
      {head + "1-1 3000 5000 7\n", "score"},
      {head + "1-1 3000 5000\r\n", "score"},
      {head + "1-1 3000 5000\n1-1 2000 10\n", "twice"},
      {head + "\n", "expected a level"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(game::RecordsFile::Decode(Bytes(c.text), &error)) << c.text;
    // Matching a fragment checks that the right rule refused the text, yet leaves the rest of the
    // message free to change.
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
  }
}

TEST_F(RecordsTest, BrokenOrOversizedFileIsKeptAsideNumberedAndReadsAsNone) {
  const std::string cases[] = {"tidelark records 1\n1-1 zero 5\n",
                               std::string(Records::kMaxFileBytes + 1, 'x')};
  for (const std::string& text : cases) {
    ASSERT_TRUE(eng::WriteFileAtomic(Path(), text));
    Records::ResetForTests();
    eng::LogCapture log;
    // This first read finds the broken file, moves it aside and reports no record, which is why
    // the original path is empty on the next line.
    EXPECT_FALSE(Records::Best({1, 1}));
    EXPECT_FALSE(eng::FileExists(Path()));
    EXPECT_TRUE(log.Contains(Path() + " is not a records file"));
  }
  // The second broken file pushed the first one up a number.
  EXPECT_EQ(eng::ReadFileText(eng::BadFilePath(Path(), 0))->size(), Records::kMaxFileBytes + 1);
  // Number 0 is the newest bad file and higher numbers are older. The oversized text came second
  // and sits at 0, so the unparsable one has moved to 1.
  EXPECT_EQ(*eng::ReadFileText(eng::BadFilePath(Path(), 1)), cases[0]);
  // And the game goes on keeping records.
  Records::Submit({1, 1}, {100, 1});
  EXPECT_EQ(BestFromDisk({1, 1}), (LevelRecord{100, 1}));
}

TEST_F(RecordsTest, WriteCutShortBeforeTheRenameLeavesTheOldFile) {
  Records::Submit({1, 1}, {3000, 5000});
  const auto before = eng::ReadFileText(Path());
  eng::SetAtomicWriteFailBeforeRenameForTests(true);
  eng::LogCapture log;
  // Submit updates the table in memory even though the save fails. The new best therefore shows in
  // the result while the file keeps its old bytes.
  LastClear faster = Records::Submit({1, 1}, {2000, 6000});
  EXPECT_TRUE(faster.newTime) << "the player still sees the new record";
  EXPECT_EQ(eng::ReadFileText(Path()), before);
  EXPECT_TRUE(log.Contains("records are kept only until the game closes"));
  eng::SetAtomicWriteFailBeforeRenameForTests(false);
  // Rereading drops the unsaved 2000/6000, as closing the game would, and 3000/5000 comes back.
  EXPECT_EQ(BestFromDisk({1, 1}), (LevelRecord{3000, 5000}));
}

// The hooks of play, in the order a level calls them.
TEST_F(RecordsTest, OnlyAClearInOneGoFromTheLevelStartCounts) {
  // One call to a Records hook. Start and Clear use the scene, Start alone uses the checkpoint,
  // and checkpoint 0 is the beginning of the level.
  struct Step {
    enum Kind { Start, Tick, Pause, Die, Clear } kind;
    std::string scene = {};
    int checkPoint = 0;
  };
  using K = Step::Kind;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool counted;
    std::uint32_t frames;
  };
  // A run counts if it began at checkpoint 0 and was not broken off. Returning from BonusStage at
  // checkpoint 3 carries it on, so one tick before, one inside and one after make 3 frames. Dying
  // or going through Entry ends it, and a fresh start then counts from zero: the tick before the
  // death is lost, leaving 1.
  const Case cases[] = {
      {"start to exit",
       {{K::Start, "1-1"}, {K::Tick}, {K::Tick}, {K::Pause}, {K::Tick}, {K::Clear, "1-1"}},
       true,
       3},
      {"restart at a checkpoint", {{K::Start, "1-1", 2}, {K::Tick}, {K::Clear, "1-1"}}, false, 0},
      {"died and started over from the start",
       {{K::Start, "1-1"}, {K::Tick}, {K::Die}, {K::Start, "1-1"}, {K::Tick}, {K::Clear, "1-1"}},
       true,
       1},
      {"died past a checkpoint",
       {{K::Start, "1-1"}, {K::Tick}, {K::Die}, {K::Start, "1-1", 3}, {K::Clear, "1-1"}},
       false,
       0},
      {"through the bonus stage",
       {{K::Start, "1-1"},
        {K::Tick},
        {K::Start, "BonusStage"},
        {K::Tick},
        {K::Start, "1-1", 3},
        {K::Tick},
        {K::Clear, "1-1"}},
       true,
       3},
      {"left for the menu and continued",
       {{K::Start, "1-1"}, {K::Start, "Entry"}, {K::Start, "1-1", 2}, {K::Clear, "1-1"}},
       false,
       0},
      {"cleared another level", {{K::Start, "1-1"}, {K::Tick}, {K::Clear, "1-2"}}, false, 0},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so memory and file are both cleared. A row left by an earlier
    // case would spoil the check that the table is empty.
    game::ResetRunState();
    Records::ResetForTests();
    fs::remove(Path());
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case K::Start:
          Records::SceneStarted(s.scene, s.checkPoint);
          break;
        case K::Tick:
          Records::Tick(true);
          break;
        case K::Pause:
          // A paused frame is reported with false and adds nothing to the time.
          Records::Tick(false);
          break;
        case K::Die:
          Records::Died();
          break;
        case K::Clear:
          Records::Cleared(s.scene, 0);
          break;
      }
    }
    const LastClear& last = game::Session().lastClear;
    EXPECT_EQ(last.counted, c.counted) << c.name;
    if (c.counted) {
      EXPECT_EQ(last.run.frames, c.frames) << c.name;
    }
    EXPECT_EQ(Records::All().empty(), !c.counted) << c.name;
  }
}

// The score at SceneStarted is the base and the total passed to Cleared is the end: 15250 - 12000
// = 3250.
TEST_F(RecordsTest, LevelScoreIsWhatTheScoreRoseBySinceTheStart) {
  game::Run().score = 12000;
  Records::SceneStarted("2-3", 0);
  game::Run().score = 90000;  // points picked up on the way do not matter: the end does
  Records::Tick(true);
  Records::Cleared("2-3", 15250);
  EXPECT_EQ(game::Session().lastClear.run.score, 3250);
}

// Sixty frames make a second, rounded to hundredths: 2476 / 60 = 41.266 reads 41.27. Minutes are
// not split off, so an hour reads 3600.00.
TEST_F(RecordsTest, TimesReadAsSecondsWithTwoDecimalsAndTheTallySaysWhatChanged) {
  const std::pair<std::uint32_t, const char*> times[] = {
      {1, "0.02"}, {60, "1.00"}, {2476, "41.27"}, {3599, "59.98"}, {216000, "3600.00"}};
  for (auto [frames, text] : times)
    EXPECT_EQ(Records::TimeText(frames), text) << frames;

  LastClear clear;
  EXPECT_EQ(game::EndScene::RecordLine(clear), "");
  clear.level = {1, 1};
  // A level that is set but not counted gets the explanation, whereas a blank LastClear gives an
  // empty line.
  EXPECT_EQ(game::EndScene::RecordLine(clear), "NO RECORD: STARTED AT A CHECKPOINT");
  clear.counted = true;
  clear.run = {2476, 10};
  clear.newTime = true;
  EXPECT_EQ(game::EndScene::RecordLine(clear), "TIME 41.27   NEW RECORD");
  clear.newTime = false;
  clear.before = LevelRecord{2400, 10};
  EXPECT_EQ(game::EndScene::RecordLine(clear), "TIME 41.27   BEST 40.00");
  // With a previous best still present, a new best score takes the place of the BEST time on the
  // line.
  clear.newScore = true;
  EXPECT_EQ(game::EndScene::RecordLine(clear), "TIME 41.27   NEW BEST SCORE");
}

}  // namespace
