// The ghost of the best clear: its track's format, and when it is kept, shown and refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "game/core/GhostTrack.h"
#include "game/core/Ghosts.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"

namespace {

namespace fs = std::filesystem;
using game::GhostFrame;
namespace track = game::GhostTrack;

// Runs the frames through a fresh recorder and returns the file's bytes. When the recorder
// refuses, the result is an empty vector, which no good track gives: even one without frames has a
// header.
std::vector<std::uint8_t> Coded(const std::vector<GhostFrame>& frames,
                                std::string_view level = "1-1") {
  track::Recorder recorder;
  for (const GhostFrame& f : frames)
    recorder.Add(f);
  return recorder.File(level).value_or(std::vector<std::uint8_t>{});
}

// Reads the whole track through a single cursor, in order. A frame the cursor can't give becomes
// {-1, -1}, a position none of the tests' frames hold, so a gap shows up as a mismatch.
std::vector<GhostFrame> Played(const track::Track& t) {
  std::vector<GhostFrame> out;
  track::Cursor cursor(&t);
  for (std::uint32_t i = 0; i < t.frames; ++i)
    out.push_back(cursor.At(i).value_or(GhostFrame{-1, -1}));
  return out;
}

// A run: walking right with the walk's frames turning over, a jump, a turn.
std::vector<GhostFrame> Walk(std::uint32_t n) {
  std::vector<GhostFrame> out;
  for (std::uint32_t i = 0; i < n; ++i) {
    GhostFrame f;
    // Integer division makes the step uneven: x grows by 1 a frame and by 2 on each fifth, as in
    // 0, 1, 2, 3, 4, 6. The coded track has to follow changes of speed, not one constant step.
    f.x = 256 + std::int32_t(i * 6 / 5);
    // The first 30 of every 90 frames are an arc that is 0 at its start. At its middle, frame 15,
    // it adds 15 * 15 / 8 = 28, so y is 108.
    f.y = 80 + (i % 90 < 30 ? std::int32_t((i % 90) * (30 - i % 90) / 8) : 0);
    f.state = i % 90 < 30 ? 2 : 1;
    f.frame = std::uint16_t((i / 6) % 4);
    f.mirrored = i > n / 2;
    out.push_back(f);
  }
  return out;
}

TEST(GhostTrack, TracksReadBackFrameForFrame) {
  GhostFrame still{400, 80, 0, 0, false, 0};
  std::vector<GhostFrame> teleport = Walk(50);
  // The bonus stage's entrance: another scene, far away, and back.
  for (int i = 0; i < 3; ++i)
    teleport.push_back({-track::kMaxCoordinate, track::kMaxCoordinate, 3, 0, true, 1});
  // Follows a frame at the opposite corner, so both coordinates change by twice kMaxCoordinate in
  // one step, while state and frame go to the top of 16 bits.
  teleport.push_back({track::kMaxCoordinate, -track::kMaxCoordinate, 65535, 65535, false, 0});
  teleport.push_back({0, 0, 0, 0, false, 0});
  const struct {
    const char* what;
    std::vector<GhostFrame> frames;
  } cases[] = {
      {"no frames", {}},
      {"one frame", {still}},
      {"a walk with jumps and a turn", Walk(9000)},
      {"jumps as large as positions go, into the bonus stage and back", teleport},
  };
  for (const auto& c : cases) {
    auto bytes = Coded(c.frames);
    // Coded returns nothing when the recorder refuses. Checking that here keeps a refusal to
    // record apart from a refusal to decode.
    ASSERT_FALSE(bytes.empty()) << c.what;
    std::string error;
    auto t = track::Decode(bytes, &error);
    ASSERT_TRUE(t) << c.what << ": " << error;
    EXPECT_EQ(t->level, "1-1");
    EXPECT_EQ(t->frames, c.frames.size()) << c.what;
    EXPECT_EQ(Played(*t), c.frames) << c.what;
  }
  // 150 s of walking and jumping: about half a byte a frame, far below the cap.
  EXPECT_LT(Coded(Walk(9000)).size(), 5000u);
}

TEST(GhostTrack, TheLongestClearKeptFitsWhenItIsMostlyStandingStill) {
  track::Recorder recorder;
  // x counts up to 99 and then stays at 100, and from frame 100 on nothing changes at all. Only
  // such a long still stretch lets kMaxFrames frames fit under the size cap.
  for (std::uint32_t i = 0; i < track::kMaxFrames; ++i)
    recorder.Add({i < 100 ? std::int32_t(i) : 100, 80, 0, std::uint16_t(i < 100 ? i % 3 : 0)});
  ASSERT_FALSE(recorder.overflow());
  auto bytes = recorder.File("6-4");
  ASSERT_TRUE(bytes);
  auto t = track::Decode(*bytes);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->frames, track::kMaxFrames);
  track::Cursor cursor(&*t);
  EXPECT_EQ(cursor.At(99)->x, 99);
  EXPECT_EQ(cursor.At(track::kMaxFrames - 1)->x, 100);
  EXPECT_EQ(cursor.At(50)->frame, 50 % 3) << "going back plays again from the start";
  // Frames count from 0, so kMaxFrames is the first index past the end, and the cursor answers
  // with an empty optional.
  EXPECT_FALSE(cursor.At(track::kMaxFrames));
  // One frame more than a record keeps is refused.
  recorder.Add({100, 80});
  EXPECT_TRUE(recorder.overflow());
  EXPECT_FALSE(recorder.File("6-4"));
}

TEST(GhostTrack, ATrackTooBigStopsAtTheCapWithoutGrowing) {
  // Here the size cap ends the recording, not the frame count. x swings between -2^27 and 2^27, a
  // change of 2^28 each frame, and i * 977 stays under 98 million, well inside 32 bits.
  track::Recorder recorder;
  recorder.Add({0, 0});
  std::uint32_t frames = 0;
  // Every frame a jump across the level: about ten bytes a frame.
  for (std::int32_t i = 0; i < 100000 && !recorder.overflow(); ++i, ++frames)
    recorder.Add({(i % 2 ? 1 : -1) * (1 << 27), i * 977 % 100000, std::uint16_t(i % 7), 0});
  EXPECT_TRUE(recorder.overflow());
  // Shows that the overflow ended the loop and not its own bound of 100000.
  EXPECT_LT(frames, 100000u);
  EXPECT_FALSE(recorder.File("1-1"));
  // Overflow lasts until Clear, which makes the same recorder usable for the next attempt.
  recorder.Clear();
  recorder.Add({1, 2});
  EXPECT_FALSE(recorder.overflow()) << "a new attempt records again";
}

TEST(GhostTrack, BrokenFilesAreRefusedWithTheReason) {
  const auto good = Coded(Walk(300));
  ASSERT_TRUE(track::Decode(good));
  // Copies the good file with one byte changed. Byte 4 is the version and byte 5 the length of the
  // level name, after four bytes of magic.
  auto with = [&](std::size_t at, std::uint8_t value) {
    auto b = good;
    b[at] = value;
    return b;
  };
  auto longer = good;
  longer.push_back(0);
  // The oversized case is all zeros, so it lacks the magic too. That its reason is the size shows
  // that the size is checked before the content.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "does not start as a ghost file"},
      {"another kind of file", {'t', 'i', 'd', 'e', 'l', 'a', 'r', 'k'}, "does not start"},
      {"a later version", with(4, 2), "version 2"},
      {"no level name", with(5, 0), "level name"},
      {"a byte past the streams", longer, "do not fill the file"},
      {"past the size cap", std::vector<std::uint8_t>(track::kMaxFileBytes + 1), "larger than"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(track::Decode(c.bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  // Cut short anywhere, it does not read.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(track::Decode(std::span(good).first(n))) << "cut to " << n << " bytes";
  // A frame count that is not what its streams hold.
  track::Recorder shorter;
  for (const GhostFrame& f : Walk(299))
    shorter.Add(f);
  auto other = *shorter.File("1-1");
  std::size_t countAt = 6 + 3;  // magic, version, name length, "1-1"
  // Guards the offset before two bytes are copied from it. The count is stored seven bits at a
  // time, lowest first: 300 & 0x7f is 44, while the shorter track's 299 gives 43. With both bytes
  // copied, the header promises 300 frames over streams that hold 299.
  ASSERT_EQ(good[countAt] & 0x7f, 300 & 0x7f);
  other[countAt] = good[countAt];
  other[countAt + 1] = good[countAt + 1];
  EXPECT_FALSE(track::Decode(other));
}

// The store and its hooks, in a data folder of its own, with a hero in a world.
class GhostsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id make the folder unique, so tests running at the same time
    // don't share records or ghosts. Leftovers of an earlier process with the same id are removed
    // first.
    folder_ = fs::temp_directory_path() / "tidelark-ghost-tests" /
              (std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    eng::SetPersistentDataPath(folder_.string());
    eng::ResetPrefsForTests(folder_.string());
    Fresh();
    game::ResetRunState();
    hero_ = world_.CreateObject("Hero");
  }
  void TearDown() override {
    Fresh();
    game::ResetRunState();
    eng::ResetPrefsForTests();
    eng::SetPersistentDataPath("");
    fs::remove_all(folder_);
  }
  // Makes both stores forget what they hold in memory but leaves the files alone. Called in the
  // middle of a test, it stands for starting the game again: what is shown afterwards must come
  // from disk.
  static void Fresh() {
    game::Records::ResetForTests();
    game::Ghosts::ResetForTests();
  }
  std::string Path() const { return (folder_ / "ghosts" / "1-1.ghost").string(); }
  // An attempt from `checkPoint` that walks `frames` frames right from x and clears the level.
  void Play(std::uint32_t frames, int checkPoint = 0, float x = 3) {
    game::Records::SceneStarted("1-1", checkPoint);
    for (std::uint32_t i = 0; i < frames; ++i) {
      hero_->setPosition({x + 0.02f * float(i), 1});
      // Tick runs before Record, which is passed the attempt's frame count as Tick leaves it.
      // Frames are recorded only while the attempt is running.
      game::Records::Tick(true);
      const auto& attempt = game::Session().attempt;
      if (attempt.running) game::Ghosts::Record(hero_, attempt.inBonus, attempt.frames);
    }
    game::Records::Cleared("1-1", game::Run().score);
  }

  fs::path folder_;
  eng::World world_;
  // Created by world_ in SetUp and valid as long as that world lives.
  eng::GameObject* hero_ = nullptr;
};

TEST_F(GhostsTest, OnlyANewBestTimeKeepsAGhostAndTheNextAttemptShowsIt) {
  // The number of frames is the clear's time. Each later play starts at another x than this one's
  // 3, so a ghost kept by mistake would change the file. The checkpoint run's 60 frames would beat
  // 120 if they were timed.
  Play(120);
  ASSERT_TRUE(eng::FileExists(Path()));
  auto kept = eng::ReadFileBytes(Path());
  Play(150, 0, 9);  // slower
  EXPECT_EQ(eng::ReadFileBytes(Path()), kept) << "a slower clear keeps the ghost";
  Play(60, 2, 9);  // from a checkpoint: timed by nothing, kept by nothing
  EXPECT_EQ(eng::ReadFileBytes(Path()), kept);

  // A fresh start of the game reads it back and shows it from the attempt's start.
  Fresh();
  game::Records::SceneStarted("1-1", 0);
  ASSERT_EQ(game::Ghosts::ShownFrames(), 120u);
  // Positions are stored as whole numbers, so the expected x goes through the same rounding. The
  // last of 120 frames is index 119, at 3 + 0.02 * 119 = 5.38.
  EXPECT_EQ(game::Ghosts::FrameAt(0)->x, track::Quantise(3));
  EXPECT_EQ(game::Ghosts::FrameAt(119)->x, track::Quantise(3 + 0.02f * 119));
  EXPECT_FALSE(game::Ghosts::FrameAt(120));
  game::Records::Died();
  EXPECT_EQ(game::Ghosts::ShownFrames(), 0u) << "a death ends the attempt and its ghost";

  Play(100, 0, 5);  // faster: replaces it
  Fresh();
  game::Records::SceneStarted("1-1", 0);
  ASSERT_EQ(game::Ghosts::ShownFrames(), 100u);
  EXPECT_EQ(game::Ghosts::FrameAt(0)->x, track::Quantise(5));
}

TEST_F(GhostsTest, AClearTooLongForAGhostKeepsItsRecordAndSaysSo) {
  // Leaves a record of 9500 frames with its ghost. The 9000 frames that follow are a new best, so
  // only the track's size can keep the old ghost in place.
  Play(9500);
  auto kept = eng::ReadFileBytes(Path());
  eng::LogCapture log;
  game::Records::SceneStarted("1-1", 0);
  for (int i = 0; i < 9000; ++i) {
    // Thrown across the level and back every frame: about eight bytes a frame, past the cap.
    hero_->setPosition({i % 2 ? 1e6f : -1e6f + float(i), float(i * 7919 % 1000)});
    game::Records::Tick(true);
    game::Ghosts::Record(hero_, false, game::Session().attempt.frames);
  }
  game::Records::Cleared("1-1", 0);
  EXPECT_EQ(game::Records::Best({1, 1})->frames, 9000u) << "the record is kept";
  EXPECT_TRUE(log.Contains("the clear of 1-1 is too long to keep as a ghost"));
  // The file still holds the ghost of 9500 frames although the record is now 9000.
  EXPECT_EQ(eng::ReadFileBytes(Path()), kept) << "no ghost is written";
}

TEST_F(GhostsTest, AGhostOfAnotherTimeThanTheRecordIsNotShown) {
  Play(120);
  // Sets the record to 119 frames beside a ghost of 120: one frame apart is enough to hide it. The
  // Fresh that follows makes the store read the rewritten file.
  ASSERT_TRUE(eng::WriteFileAtomic(game::Records::RecordsPath(),
                                   std::string("tidelark records 1\n1-1 119 0\n")));
  Fresh();
  eng::LogCapture log;
  game::Records::SceneStarted("1-1", 0);
  EXPECT_EQ(game::Ghosts::ShownFrames(), 0u);
  EXPECT_TRUE(log.Contains(Path() + " is of a clear of 120 frames"));
  EXPECT_TRUE(eng::FileExists(Path())) << "not broken: the next best replaces it";
}

TEST_F(GhostsTest, BrokenGhostFilesAreKeptAsideNumberedAndReadAsNone) {
  Play(120);
  auto good = *eng::ReadFileBytes(Path());
  auto truncated = good;
  truncated.resize(good.size() / 2);
  // A valid file with 120 frames, the same as the record, so only the level name inside it tells
  // that it doesn't belong at this path.
  auto otherLevel = Coded(Walk(120), "1-2");
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"garbage", {'n', 'o', 'p', 'e', '!', '!', '!'}, "does not start as a ghost file"},
      {"oversized", std::vector<std::uint8_t>(track::kMaxFileBytes + 1, 'T'), "larger than"},
      {"truncated", truncated, "ghost file ("},
      {"another level's", otherLevel, "the ghost of 1-2, not of 1-1"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(eng::WriteFileAtomic(Path(), c.bytes));
    // Without this the store could answer from memory and never open the file just written.
    Fresh();
    eng::LogCapture log;
    game::Records::SceneStarted("1-1", 0);
    EXPECT_EQ(game::Ghosts::ShownFrames(), 0u) << c.what;
    EXPECT_FALSE(eng::FileExists(Path())) << c.what;
    EXPECT_TRUE(log.Contains("ghost: " + Path() + " is not a ghost file")) << c.what;
    EXPECT_TRUE(log.Contains(c.reason)) << c.what;
    EXPECT_TRUE(log.Contains("kept it as " + Path() + ".bad")) << c.what;
    // Ends the attempt so that the next case starts a new one.
    game::Records::Died();
  }
  // The newest is .bad; the older ones moved up a number, the oldest of four dropped.
  EXPECT_EQ(eng::ReadFileBytes(eng::BadFilePath(Path(), 0)), cases[3].bytes);
  EXPECT_EQ(eng::ReadFileBytes(eng::BadFilePath(Path(), 1)), cases[2].bytes);
  EXPECT_EQ(eng::ReadFileBytes(eng::BadFilePath(Path(), 2))->size(), track::kMaxFileBytes + 1);
  // And the next best keeps a ghost again.
  Play(110);
  // The 110 frames just played beat the first clear's 120, which the broken files left in the
  // records. After the reset, the new ghost has to come from disk.
  Fresh();
  game::Records::SceneStarted("1-1", 0);
  EXPECT_EQ(game::Ghosts::ShownFrames(), 110u);
}

}  // namespace
