/*
 * Turns scene names into stage and level numbers and applies them to two separate stores: the
 * furthest level in the preferences, and the save that a command-line start points at its level.
 * Both paths parse the name first and change nothing when it is not a level. Furthest reads its
 * stored text back through the same parser.
 */
#include "game/core/LevelProgress.h"

#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/Preferences.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"

namespace game {
namespace {

// Plain decimal digits, at least 1, no sign or spaces.
std::optional<int> PositiveNumber(std::string_view text) {
  // Nine digits at most keep the sum within a 32-bit int: 999999999 fits, while 9999999999 would
  // overflow.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return std::nullopt;
  return value;
}

}  // namespace

std::optional<LevelId> LevelProgress::FromSceneName(std::string_view name) {
  auto dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto stage = PositiveNumber(name.substr(0, dash));
  // Only the first dash splits, so "1-2-3" leaves "2-3" here, and its dash fails the digit check.
  auto level = PositiveNumber(name.substr(dash + 1));
  if (!stage || !level) return std::nullopt;
  return LevelId{*stage, *level};
}

void LevelProgress::Entered(std::string_view sceneName) {
  auto level = FromSceneName(sceneName);
  if (!level) return;
  // With 2-1 stored, entering 1-9 writes nothing; an unreadable stored value counts as none and is
  // overwritten.
  if (auto furthest = Furthest(); furthest && furthest->AtOrPast(*level)) return;
  eng::Prefs().SetString(kKey,
                         eng::IntToText(level->stageNo) + "-" + eng::IntToText(level->levelNo));
  eng::Prefs().Save();
}

std::optional<LevelId> LevelProgress::Furthest() {
  if (!eng::Prefs().HasKey(kKey)) return std::nullopt;
  std::string stored = eng::Prefs().GetString(kKey);
  auto level = FromSceneName(stored);
  if (!level)
    eng::LogError("Preferences: \"" + std::string(kKey) + "\" holds \"" + stored +
                  "\", not a level such as \"1-4\"; no level counts as reached");
  return level;
}

void LevelProgress::StartedFromCommandLine(std::string_view sceneName) {
  const std::optional<LevelId> level = FromSceneName(sceneName);
  if (!level) return;
  std::optional<GameData> saved = SaveData::LoadGame();
  // Already on this level: its checkpoint and pot stay as saved.
  if (saved && saved->stageNo == level->stageNo && saved->levelNo == level->levelNo) return;
  GameData record;
  // Starts from the whole save, so fields not set below carry over.
  if (saved) record = *saved;
  // A save from a game that is over would end this one at its first death.
  if (!saved || record.lifeCount < 0) record.lifeCount = SaveManager::kNewGameLives;
  record.stageNo = level->stageNo;
  record.levelNo = level->levelNo;
  record.checkPoint = 0;
  record.potCollected = 0;
  if (!SaveData::SaveGame(record))
    eng::LogError("--scene " + std::string(sceneName) +
                  ": the save could not be pointed at this level; a death or its exit goes "
                  "where the old save says");
}

}  // namespace game
