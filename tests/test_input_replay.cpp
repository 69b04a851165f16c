/*
 * Checks that a recorded input session replays to the same state, frame by frame, and that the
 * text format is read or refused as it should be. RunLive plays scripted events into an
 * InputState, hands the state to the recorder after each frame and keeps a copy;
 * ExpectSameAsReplay applies the recording to a new state and compares it with those copies. Both
 * call BeginFrame before a frame's events, so presses and releases belong to the same frame on
 * each side. The other tests parse short texts and check the resulting keys, touches and end
 * frame, or the error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplay.h"
#include "engine/input/InputState.h"
#include "engine/platform/Files.h"

namespace {

using eng::InputRecorder;
using eng::InputReplay;
using eng::InputState;
using eng::Key;

// Creates the folder but not the file, so a name that no test writes is sure to be missing.
std::string TempPath(const char* name) {
  // A folder of this process alone: tests of other areas may run at the same time.
  auto dir =
      std::filesystem::temp_directory_path() / ("tidelark-tests-input-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Keys set without a source count as the keyboard's. From frame 3 both hold Right; the keyboard
// lets go in frame 4, and no later event releases it on the pad.
constexpr int kPad = InputState::kFirstDeviceSource;

// A live session mixing keyboard, a pad, fingers, the mouse and a focus loss, with taps inside
// one frame and positions that do not print as short decimals.
void LiveFrame(long frame, InputState& s) {
  switch (frame) {
    case 0:
      s.SetKey(Key::Right, true);
      break;
    case 3:
      s.SetKey(Key::Right, true, kPad);
      break;
    case 4:
      s.SetKey(Key::Right, false);
      s.SetKey(Key::Space, true);
      s.SetKey(Key::Space, false);  // tap between two frames
      break;
    case 5:
      s.PointerDown(1, {700.1f, 419.33334f});
      break;
    case 6:
      s.PointerDown(2, {60, 60});
      s.PointerMove(1, {701.25f, 1.0f / 3});
      break;
    case 7:
      s.SetKey(Key::F, true, kPad);
      break;
    case 8:
      s.PointerUp(1);
      s.PointerDown(1, {10, 10});  // the id comes back for a new finger in the same frame
      break;
    case 10:
      // Focus goes while the pad's Right and F and both fingers are still down. The script never
      // releases them afterwards, so the replay has to get their end from the focus loss itself.
      s.SetFocus(false);
      break;
    case 12:
      s.SetFocus(true);
      s.PointerDown(InputState::kMousePointerId, {427, 240});
      break;
    case 13:
      s.SetKey(Key::A, true);
      break;
    case 14:
      s.PointerUp(InputState::kMousePointerId);
      s.SetKey(Key::A, false);
      // Stays down to the end, so the recording also finishes with a key held.
      s.SetKey(Key::Digit7, true);
      break;
    // Frames without events, such as 1, 2 and 15 to 19, are recorded and compared as well: nothing
    // may change in them but what BeginFrame does.
    default:
      break;
  }
}

constexpr long kFrames = 20;

std::vector<InputState> RunLive(InputRecorder& recorder) {
  std::vector<InputState> states;
  InputState state;
  for (long f = 0; f < kFrames; ++f) {
    state.BeginFrame();
    LiveFrame(f, state);
    // The recorder sees only the state after the frame's events, not the calls that made it. A tap
    // inside one frame must therefore be worked out from what the state remembers of it.
    recorder.Record(f, state);
    states.push_back(state);
  }
  // The end is frame 20, one past the last recorded frame, 19.
  recorder.Finish(kFrames);
  return states;
}

// Replays from frame 0 into an empty state and stops at the first frame that differs, since later
// frames would only carry the same difference on.
void ExpectSameAsReplay(const std::vector<InputState>& live, InputReplay& replay) {
  EXPECT_EQ(replay.EndFrame(), kFrames);
  InputState state;
  for (long f = 0; f < kFrames; ++f) {
    state.BeginFrame();
    replay.Apply(f, state);
    ASSERT_TRUE(state == live[f]) << "replay differs from the live session at frame " << f;
  }
}

TEST(InputReplay, RecordedSessionReplaysExactly) {
  InputRecorder recorder;
  auto live = RunLive(recorder);
  InputReplay replay;
  std::string error;
  ASSERT_TRUE(replay.Parse(recorder.Text(), "memory", &error)) << error << "\n" << recorder.Text();
  ExpectSameAsReplay(live, replay);
}

TEST(InputReplay, RecordedFileReplaysExactly) {
  std::string path = TempPath("session.txt");
  InputRecorder recorder;
  std::string error;
  // Opened before the session so that events go to the file. The recorder is still alive when the
  // file is loaded, so Finish, called in RunLive, must leave it complete.
  ASSERT_TRUE(recorder.Open(path, &error)) << error;
  auto live = RunLive(recorder);
  InputReplay replay;
  ASSERT_TRUE(replay.LoadFile(path, &error)) << error;
  ExpectSameAsReplay(live, replay);
}

TEST(InputReplay, HandWrittenFileDrivesTheState) {
  const char* text =
      "# walk right, jump on frame 10, tap the jump button\n"
      "0 down Right\n"
      "\n"
      "10 down space   # names are not case sensitive\n"
      "11 up Space\r\n"
      "12 touch down 1 674 420\n"
      "12 touch up 1\n"
      "30 up Right\n"
      "40 end\n";
  InputReplay replay;
  std::string error;
  ASSERT_TRUE(replay.Parse(text, "hand.txt", &error)) << error;
  EXPECT_EQ(replay.EndFrame(), 40);
  InputState state;
  std::vector<long> jumps;
  // Finished turns true only after the end frame, so this runs frames 0 to 40, the last included.
  for (long f = 0; !replay.Finished(f); ++f) {
    state.BeginFrame();
    replay.Apply(f, state);
    // Space is held from frame 10 to 11, but GetKeyDown is true only in the frame of the press, so
    // the list gets one entry.
    if (state.GetKeyDown(Key::Space)) jumps.push_back(f);
    if (f == 5) {
      EXPECT_EQ(state.GetAxisRaw("Horizontal"), 1.0f);
    }
    if (f == 12) {
      const eng::Pointer* touch = state.FindPointer(1);
      ASSERT_TRUE(touch);
      // A touch that goes down and up in one frame can still be found in that frame, with both
      // flags set.
      EXPECT_TRUE(touch->pressed && touch->released);
      EXPECT_EQ(touch->position.x, 674.0f);
    }
  }
  EXPECT_EQ(jumps, std::vector<long>{10});
  EXPECT_EQ(state.GetAxisRaw("Horizontal"), 0.0f);
}

TEST(InputReplay, ApplyCatchesUpOnSkippedFrames) {
  InputReplay replay;
  ASSERT_TRUE(replay.Parse("2 down Left\n3 down Up\n9 up Left\n", "skip.txt", nullptr));
  InputState state;
  // The first call is already for frame 5: the events of 2 and 3 are applied together, and the one
  // of 9 waits.
  replay.Apply(5, state);
  EXPECT_TRUE(state.GetKey(Key::Left));
  EXPECT_TRUE(state.GetKey(Key::Up));
  // Without an end line, the last event's frame is the end.
  EXPECT_EQ(replay.EndFrame(), 9);
}

// Frame numbers are 64-bit on every processor: a session past 2^31 frames (a year at 60 a
// second) reads, records and replays the same on 32-bit ARM as on x86-64.
TEST(InputReplay, FrameNumbersPastThirtyTwoBits) {
  // Above 2^31 = 2147483648, so it doesn't fit a signed 32-bit number.
  constexpr std::int64_t kLate = 3'000'000'000;
  InputRecorder recorder;
  InputState state;
  state.BeginFrame();
  state.SetKey(Key::Left, true);
  recorder.Record(kLate, state);
  recorder.Finish(kLate + 5);
  // The end line follows the event directly: frames without events write nothing.
  EXPECT_NE(recorder.Text().find("3000000000 down Left\n3000000005 end"), std::string::npos)
      << recorder.Text();

  InputReplay replay;
  std::string error;
  ASSERT_TRUE(replay.Parse(recorder.Text(), "late.txt", &error)) << error;
  EXPECT_EQ(replay.EndFrame(), kLate + 5);
  InputState replayed;
  replayed.BeginFrame();
  // One frame early, the event must not be applied yet. A frame number cut to 32 bits would be
  // likely to fail here or in the next step.
  replay.Apply(kLate - 1, replayed);
  EXPECT_FALSE(replayed.GetKey(Key::Left));
  replayed.BeginFrame();
  replay.Apply(kLate, replayed);
  EXPECT_TRUE(replayed.GetKeyDown(Key::Left));
  EXPECT_FALSE(replay.Finished(kLate + 5));
  EXPECT_TRUE(replay.Finished(kLate + 6));
}

TEST(InputReplay, BadLinesNameFileLineAndProblem) {
  struct Case {
    const char* text;
    const char* where;
    const char* what;
  };
  // Comment lines count in the line number. A focus loss lifts the touches, so a later "touch up"
  // is an error, and "nan" is refused although common number parsers accept it.
  const Case cases[] = {
      {"0 down Left\nfive down Space\n", "bad.txt:2:", "not a frame number"},
      {"-1 down Left\n", "bad.txt:1:", "not a frame number"},
      {"# comment\n0 down Jump\n", "bad.txt:2:", "unknown key 'Jump'"},
      {"0 down\n", "bad.txt:1:", "needs a key name"},
      {"0 down Left Right\n", "bad.txt:1:", "unexpected 'Right'"},
      {"5 down Left\n3 up Left\n", "bad.txt:2:", "frame order"},
      {"0 press Left\n", "bad.txt:1:", "unknown event 'press'"},
      {"0\n", "bad.txt:1:", "needs an event"},
      {"0 touch down 1 10\n", "bad.txt:1:", "needs an id, x and y"},
      {"0 touch down 1 ten 10\n", "bad.txt:1:", "not two numbers"},
      {"0 touch down 1 nan 10\n", "bad.txt:1:", "not two numbers"},
      {"0 touch down -2 1 1\n", "bad.txt:1:", "not a touch id"},
      {"0 touch move 4 1 1\n", "bad.txt:1:", "touch 4 is not down"},
      {"0 touch down 4 1 1\n1 touch down 4 1 1\n", "bad.txt:2:", "touch 4 is already down"},
      {"0 touch down 4 1 1\n1 focus lost\n2 touch up 4\n", "bad.txt:3:", "touch 4 is not down"},
      {"0 touch tap 1\n", "bad.txt:1:", "needs down, move or up"},
      {"0 focus away\n", "bad.txt:1:", "lost or gained"},
      {"10 end\n11 down Left\n", "bad.txt:2:", "follow the end"},
  };
  for (const Case& c : cases) {
    InputReplay replay;
    std::string error;
    EXPECT_FALSE(replay.Parse(c.text, "bad.txt", &error)) << c.text;
    // rfind from position 0 can match only at the very start, so the message must begin with file
    // and line.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << "for\n" << c.text << "got: " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << "for\n" << c.text << "got: " << error;
    // A failed parse keeps nothing, not even good lines before the bad one, such as "0 down Left"
    // in the first case.
    EXPECT_EQ(replay.EventCount(), 0u);
  }
}

TEST(InputReplay, MissingFileNamesIt) {
  InputReplay replay;
  std::string error;
  EXPECT_FALSE(replay.LoadFile(TempPath("no-such-input.txt"), &error));
  EXPECT_NE(error.find("no-such-input.txt"), std::string::npos) << error;
}

}  // namespace

namespace {

using eng::InputReplay;
using eng::InputState;
using eng::Key;

// The hand-written example in the format's documentation must stay a valid file.
TEST(InputReplay, DocumentedExampleParses) {
  auto doc = eng::ReadFileText(std::string(TIDELARK_TEST_DIR) + "/../docs/input-format.md");
  ASSERT_TRUE(doc);
  // The search for the fence starts at the heading. If the heading is missing, the inner find
  // gives npos, the outer one does too, and the next line reports it.
  std::size_t start = doc->find("```\n", doc->find("## Example"));
  ASSERT_NE(start, std::string::npos);
  // Skips the three backticks and the line break.
  start += 4;
  std::string example = doc->substr(start, doc->find("```", start) - start);
  InputReplay replay;
  std::string error;
  ASSERT_TRUE(replay.Parse(example, "docs/input-format.md", &error)) << error;
  EXPECT_EQ(replay.EndFrame(), 300);
  InputState state;
  for (long f = 0; f <= 45; ++f) {
    state.BeginFrame();
    replay.Apply(f, state);
  }
  // GetKeyDown holds for one frame only, so the example must press Space exactly on frame 45, the
  // last one applied.
  EXPECT_TRUE(state.GetKeyDown(Key::Space));
  EXPECT_EQ(state.GetAxisRaw("Horizontal"), 1.0f);
}

}  // namespace
