#pragma once
// The run state: the values the level's behaviours share, kept in one place. There is one
// instance for the whole program (State()); it survives scene loads, and a reset replaces it
// whole, so no value can be left out of a reset. The trace writes the run's part whole through
// ForEachField, which names every field: a field added to a struct here and not named there stops
// the build, so it cannot be left out of the trace either. docs/run-state.md says what lives here
// and what lives elsewhere, and why.
#include <cstdint>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "game/core/Assist.h"
#include "game/core/Bindings.h"
#include "game/core/Records.h"
#include "game/core/Vec3.h"

namespace eng {
class World;
}

namespace game {

// The weapon the hero holds. The save file, the eggs' level data and the trace keep it as this
// integer, so the values never change; a value read from a file that is none of these is kept as
// it is and behaves as the code that reads it says (an egg treats it as the fireball).
enum class Weapon : int { None = 0, Hammer = 1, Fireball = 2 };
// The integer a file keeps for the weapon.
constexpr int WeaponNumber(Weapon w) {
  return static_cast<int>(w);
}

// The on-screen buttons as the player's controls see them: written by their handlers (Controls),
// read through Bindings like any other device.
struct ControlFlags {
  bool dirLeft = false;    // the left button is held
  bool dirRight = false;   // the right button is held
  bool canJump = false;    // jump released since the last jump press
  bool jump = false;       // a jump was asked for and not yet seen by the player
  bool canShoot = false;   // shoot released since the last shoot press
  bool shoot = false;      // a throw was asked for and not yet seen
  bool sprinting = false;  // shoot held, or released less than 0.2 s ago
};

// Flags that one kind of object owns and others read; the owner is named beside each.
struct SharedFlags {
  bool lockPlayer = false;        // Eggplant: an eggplant is attached to the hero
  bool protectPlayer = false;     // Fairy: the hero is protected from enemies and obstacles
  bool doublePoints = false;      // Flower: fruit points are doubled
  bool enableBonusStage = false;  // Key: the key was taken, the bonus entrance works
  bool potCollected = false;      // Pot: this level's pot was collected
  int ringCount = 0;              // Ring: rings collected since the last extra life
  bool bossHeadDead = false;      // BossHead: the boss's head has been beaten
  bool paused = false;            // PlayPause: the pause menu is up
  bool settingsSaved = false;     // SettingsManager: the touch layout has no unsaved change
};

// What a run of the game carries from frame to frame and from scene to scene: the hero's values
// (PlayerController writes most of them), the on-screen buttons and the shared flags. All of it is
// in the frame trace's group "run".
struct RunState {
  eng::Vec2 input{};     // x: −1, 0 or +1 intent this frame; y: raw vertical axis
  Vec3 velocity{};       // the hero's, in world units per second; z stays 0
  bool skating = false;  // rides a skateboard
  Weapon projectileNo = Weapon::None;
  bool isDead = false;  // died in this level
  bool levelCleared = false;
  int vitalityCount = 0;  // units left in the vitality meter
  bool decreaseVitality = false;
  bool eggplantActive = false;
  int score = 0;
  int lifeCount = 0;  // negative: none left (game over)
  ControlFlags controls;
  SharedFlags flags;
};

// What the program keeps while it runs that is not part of a run: the key bindings read from the
// preferences, the touch layout screen's last dragged button, whether a finger has touched the
// screen, and the frame whose back press has been answered. Reset with the run, not traced with it
// (the settings and ui groups show what of it a player can see).
struct SessionState {
  Bindings::Table bindings = Bindings::Defaults();
  Vec3 dragPosition{};  // world position of the button last dragged on the layout screen
  bool touchSeen = false;
  std::uint64_t backHandledFrame = ~std::uint64_t{0};
  LevelAttempt attempt;  // the timed attempt at a level under way (docs/records.md)
  LastClear lastClear;   // how the last clear stood against the level's best, for the tally
  AssistTally assist;    // the deaths in a row towards the skip (docs/assist.md)
};

struct GameState {
  RunState run;
  SessionState session;
};

// The one instance.
GameState& State();
inline RunState& Run() {
  return State().run;
}
inline SessionState& Session() {
  return State().session;
}

// Every value back to its value at program start (tests, and a fresh run of the fuzzers).
void ResetRunState();

// Calls visit(name, field) for every field, in declaration order. The structured bindings make a
// new field a build error here until it is named.
template <class Flags, class Visit>
requires std::is_same_v<std::remove_const_t<Flags>, ControlFlags>
void ForEachField(Flags& c, Visit&& visit) {
  auto& [dirLeft, dirRight, canJump, jump, canShoot, shoot, sprinting] = c;
  visit("dirLeft", dirLeft);
  visit("dirRight", dirRight);
  visit("canJump", canJump);
  visit("jump", jump);
  visit("canShoot", canShoot);
  visit("shoot", shoot);
  visit("sprinting", sprinting);
}

template <class Flags, class Visit>
requires std::is_same_v<std::remove_const_t<Flags>, SharedFlags>
void ForEachField(Flags& f, Visit&& visit) {
  auto& [lockPlayer, protectPlayer, doublePoints, enableBonusStage, potCollected, ringCount,
         bossHeadDead, paused, settingsSaved] = f;
  visit("lockPlayer", lockPlayer);
  visit("protectPlayer", protectPlayer);
  visit("doublePoints", doublePoints);
  visit("enableBonusStage", enableBonusStage);
  visit("potCollected", potCollected);
  visit("ringCount", ringCount);
  visit("bossHeadDead", bossHeadDead);
  visit("paused", paused);
  visit("settingsSaved", settingsSaved);
}

template <class State, class Visit>
requires std::is_same_v<std::remove_const_t<State>, RunState>
void ForEachField(State& r, Visit&& visit) {
  auto& [input, velocity, skating, projectileNo, isDead, levelCleared, vitalityCount,
         decreaseVitality, eggplantActive, score, lifeCount, controls, flags] = r;
  visit("input", input);
  visit("velocity", velocity);
  visit("skating", skating);
  visit("projectileNo", projectileNo);
  visit("isDead", isDead);
  visit("levelCleared", levelCleared);
  visit("vitalityCount", vitalityCount);
  visit("decreaseVitality", decreaseVitality);
  visit("eggplantActive", eggplantActive);
  visit("score", score);
  visit("lifeCount", lifeCount);
  visit("controls", controls);
  visit("flags", flags);
}

// The run state as JSON, every field under its name (vectors as [x, y]; the weapon as its
// integer): the trace's group "run".
void WriteRunState(const RunState& state, nlohmann::json& out);

// The run state's groups of the frame trace (FrameTrace.h): "run" (WriteRunState), "save" (the
// saved record, null without one) and "player" (position, facing and collision flags; left out
// when there is no player).
void TraceRun(const eng::World& world, nlohmann::json& line);
void TraceSave(const eng::World& world, nlohmann::json& line);
void TracePlayer(const eng::World& world, nlohmann::json& line);

}  // namespace game
