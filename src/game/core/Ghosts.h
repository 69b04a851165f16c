#pragma once
// The ghost of the player's best clear of each level: recorded on every counted frame of an
// attempt (the one Records times), kept as "ghosts/<level>.ghost" in the data folder when the
// attempt sets a new best time, and played back, frame by frame from the start, in later attempts
// of that level (docs/records.md). Stored data like the records: nothing of the run reads it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "game/core/GhostTrack.h"
#include "game/core/LevelProgress.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace game {

// What the ghost looks like this frame, as the drawing put it on screen (for the trace).
struct GhostShown {
  std::uint64_t stamp = 0;  // the frame (eng::Time::frameCount) it was drawn in
  std::uint32_t frame = 0;  // the track's frame
  eng::Vec2 position;
  bool mirrored = false;
  // The animator state's name, the hero's controller's own (read only in the frame it was drawn).
  std::string_view state;
  std::uint16_t animFrame = 0;
  float alpha = 0;
};

class Ghosts {
 public:
  // The settings switch: "ghost" in the preferences, 1 (the default) shows the ghost.
  static bool Enabled();
  static void SetEnabled(bool on);

  static std::string GhostPath(const LevelId& level);

  // The hooks of Records. A counted attempt at `level` starts: the recording starts afresh and
  // the ghost of the level's best, if there is one that matches it, is the one shown.
  static void AttemptStarted(const LevelId& level);
  // Records kept a new best time of `frames`: the recorded track, if it holds those frames, is
  // written as the level's ghost and shown from the next attempt on.
  static void BestTimeKept(const LevelId& level, std::uint32_t frames);
  // The attempt is over (a clear, a death, a scene that is not play): nothing more is recorded
  // or shown until the next one starts.
  static void AttemptEnded();

  // Once a frame of a level or its bonus stage, after Records::Tick: adds the hero's look to the
  // recording until it holds `attemptFrames` frames (a frame not counted adds nothing).
  static void Record(const eng::GameObject* hero, bool inBonus, std::uint32_t attemptFrames);

  // The frame of this attempt's ghost at `index`, or nothing (no ghost, or past its end).
  static std::optional<GhostFrame> FrameAt(std::uint32_t index);
  // The frames of this attempt's ghost (0: none).
  static std::uint32_t ShownFrames();

  static void SetShown(GhostShown shown);
  // The trace group "ghost" (docs/trace.md).
  static void Trace(const eng::World& world, nlohmann::json& line);

  static void ResetForTests();
};

}  // namespace game
