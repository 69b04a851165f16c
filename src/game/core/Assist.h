#pragma once
// Assist mode: help for a player who is stuck, all of it off by default and chosen on the
// settings screen's assist page (stored in the preferences):
//   - game speed 100, 80 or 60 %: the window's game clock runs slower while a level is played,
//     so the fixed steps come more slowly; each step is the same step as at full speed;
//   - the vitality drain off: the meter holds (food still fills it, a tackle still costs);
//   - the skip offer: after five deaths in a row in a level, the pause menu offers to skip it.
// A clear helped by the speed or the drain keeps no record, nor does a skipped level (Records.h);
// the skip offer alone, unused, is no help. docs/assist.md.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "game/core/LevelProgress.h"

namespace eng {
class World;
}

namespace game {

struct AssistSettings {
  int speedPercent = 100;  // 100, 80 or 60
  bool drainOff = false;
  bool skipOffer = false;

  // Any help that changes how a level is played (the skip counts once it is taken).
  bool Assisting() const { return speedPercent < 100 || drainOff; }
  bool operator==(const AssistSettings&) const = default;
};

// The deaths counted towards the skip; kept in the session (RunState.h), not in the run.
struct AssistTally {
  LevelId level;        // the level the deaths were counted in; none before any level
  int deathsInRow = 0;  // deaths since the level was entered, cleared or skipped
};

class Assist {
 public:
  static constexpr int kSpeeds[] = {100, 80, 60};
  static constexpr int kDeathsBeforeSkip = 5;

  // The settings stored in the preferences ("assistSpeed", "assistDrainOff", "assistSkip");
  // a stored speed that is not one of kSpeeds reads as 100.
  static AssistSettings Stored();
  static void Store(const AssistSettings& settings);
  // The next speed of the cycle 100 → 80 → 60 → 100.
  static int NextSpeed(int percent);

  // The level's timed drain is held.
  static bool DrainHeld() { return Stored().drainOff; }
  // Game time per real time for the window loop: the chosen speed while a level (or its bonus
  // stage) is played; 1 in menus, the intro, the tally, the pause menu and the waits after a death
  // or the exit.
  static double ClockScale(const eng::World& world);

  // The hooks of play. A scene with the level's canvas has started: a level other than the one
  // counted starts the count again.
  static void SceneStarted(std::string_view sceneName);
  // The hero died (once a death).
  static void Died();
  // The level was cleared, or a new game was begun: the count starts again.
  static void ForgetDeaths();
  // The pause menu offers the skip: it is on, the level counted has had kDeathsBeforeSkip deaths
  // in a row, and the hero is alive in a level not yet won.
  static bool SkipOffered();
  // The skip is on and `level` has had kDeathsBeforeSkip deaths in a row (the intro says so).
  static bool SkipEarned(const LevelId& level);
  // Leaves the level as its exit would, for the level after it (the next stage after a boss, the
  // outro after the last): the save moves on with the score, lives and weapon it holds, no bonus
  // is added, and the tally says the level was skipped. False when no skip is offered.
  static bool SkipLevel(eng::World& world);

  // The trace group "assist" (docs/trace.md).
  static void Trace(const eng::World& world, nlohmann::json& line);
};

}  // namespace game
