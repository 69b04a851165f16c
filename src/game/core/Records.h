#pragma once
// The player's best clears: for every level the fastest clear (in frames of play, 60 a second)
// and the highest score earned in it, kept in "records.txt" in the data folder beside the save
// (docs/records.md). Stored data, like the save: nothing of the run reads it, so it never changes
// how a level plays.
//
// A clear counts when the hero went from the level's start to its exit (or its boss) in one life:
// the clock starts when the level scene starts at its first start point and runs while the game
// runs (not while paused; the bonus stage counts, as part of the way). A death or a restart at a
// checkpoint ends that attempt. A clear helped by assist mode (Assist.h) is not set against the
// best. The level's score is what the score rose by from that start to the end of the tally (the
// exit's bonuses included).
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/core/LevelProgress.h"
#include "game/core/RecordsFile.h"

namespace eng {
class World;
}

namespace game {

// The attempt at a level under way, and the outcome of the last clear (for the tally). Kept in
// the session: it is not part of a run and not in the run's trace.
struct LevelAttempt {
  bool running = false;
  LevelId level;
  std::uint32_t frames = 0;  // frames of play since the start
  long long startScore = 0;
  bool inBonus = false;   // left for the bonus stage; the level's return carries the attempt on
  bool assisted = false;  // assist mode helped in some frame of it: it cannot be a record
};
struct LastClear {
  bool counted = false;  // the clear ran from the level's start, so it was set against the best
  LevelId level;
  LevelRecord run;                    // this clear's time and score
  std::optional<LevelRecord> before;  // the best before it
  bool newTime = false;
  bool newScore = false;
  bool assisted = false;  // assist mode was on: not set against the best
  bool skipped = false;   // the level was skipped, not cleared (assist mode)
};

class Records {
 public:
  static constexpr std::size_t kMaxFileBytes = RecordsFile::kMaxFileBytes;
  static constexpr std::uint32_t kMaxFrames = RecordsFile::kMaxFrames;

  static std::string RecordsPath();

  // The best of a level, or nothing before its first counted clear.
  static std::optional<LevelRecord> Best(const LevelId& level);
  static const RecordTable& All();

  // Sets a clear against the level's best and writes the file when either is beaten. Returns
  // what changed. A clear of no frames or past kMaxFrames is not kept.
  static LastClear Submit(const LevelId& level, LevelRecord run);

  // The hooks of play. A level scene (or the bonus stage) has started; `checkPoint` is the
  // saved checkpoint it starts at.
  static void SceneStarted(std::string_view sceneName, int checkPoint);
  // Once a frame of a level or the bonus stage: counts the frame if the game runs.
  static void Tick(bool gameRunning);
  // The hero died: the attempt is over.
  static void Died();
  // The level was cleared with the save's score now `endScore` (bonuses included).
  static void Cleared(std::string_view sceneName, long long endScore);

  // Frames as seconds with two decimals: "41.27".
  static std::string TimeText(std::uint32_t frames);

  // The trace group "records" (docs/trace.md).
  static void Trace(const eng::World& world, nlohmann::json& line);

  // Forgets the in-memory copy, so the next read goes to the disk.
  static void ResetForTests();
};

}  // namespace game
