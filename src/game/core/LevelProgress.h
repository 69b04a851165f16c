#pragma once
// How far the player has ever got: the furthest level scene entered, kept in the preferences as
// "furthestLevel" (text "stage-level", e.g. "3-1"). Every level writes it when it starts; the
// main menu's stage select unlocks the levels at or before it. It outlives new games and game
// overs: a level once reached stays open.
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct LevelId {
  int stageNo = 0;
  int levelNo = 0;
  // Stage first, then level: 2-1 lies past 1-9.
  bool AtOrPast(const LevelId& other) const {
    return stageNo != other.stageNo ? stageNo > other.stageNo : levelNo >= other.levelNo;
  }
  bool operator==(const LevelId&) const = default;
};

class LevelProgress {
 public:
  static constexpr std::string_view kKey = "furthestLevel";

  // A level scene's name ("1-4": stage and level, both plain positive decimals); anything else
  // (menus, the bonus stage, test levels) is no level.
  static std::optional<LevelId> FromSceneName(std::string_view name);

  // The level scene `sceneName` has started: stored when it lies past the furthest so far (and
  // the preferences written at once, so a crash in the level does not lose it).
  static void Entered(std::string_view sceneName);

  // The furthest level stored; nothing before any level was played, or when the stored value is
  // not a level name.
  static std::optional<LevelId> Furthest();

  // A level scene started straight from the command line (for whoever tests it): unless the save
  // already names that level, it is pointed at its start (checkpoint 0, no pot; lives, score and
  // weapon as saved, or a new game's when there is none or it is game over), so a death restarts
  // that level and its exit or its boss leads on from it as in play. Any other scene name changes
  // nothing.
  static void StartedFromCommandLine(std::string_view sceneName);
};

}  // namespace game
