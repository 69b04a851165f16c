#include "game/core/Assist.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "game/core/RecordsFile.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/Tags.h"

namespace game {
namespace {

constexpr std::string_view kSpeedKey = "assistSpeed";
constexpr std::string_view kDrainKey = "assistDrainOff";
constexpr std::string_view kSkipKey = "assistSkip";

using RecordsFile::LevelText;

}  // namespace

AssistSettings Assist::Stored() {
  eng::Preferences& prefs = eng::Prefs();
  AssistSettings s;
  int speed = prefs.GetInt(kSpeedKey, 100);
  if (std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds))
    s.speedPercent = speed;
  s.drainOff = prefs.GetInt(kDrainKey, 0) == 1;
  s.skipOffer = prefs.GetInt(kSkipKey, 0) == 1;
  return s;
}

void Assist::Store(const AssistSettings& settings) {
  eng::Preferences& prefs = eng::Prefs();
  prefs.SetInt(kSpeedKey, settings.speedPercent);
  prefs.SetInt(kDrainKey, settings.drainOff ? 1 : 0);
  prefs.SetInt(kSkipKey, settings.skipOffer ? 1 : 0);
  prefs.Save();
}

int Assist::NextSpeed(int percent) {
  const int* at = std::find(std::begin(kSpeeds), std::end(kSpeeds), percent);
  if (at == std::end(kSpeeds) || at + 1 == std::end(kSpeeds)) return kSpeeds[0];
  return at[1];
}

double Assist::ClockScale(const eng::World& world) {
  // Only the play itself slows; the pause menu (time scale 0), an ad (held), the wait after a
  // death or the exit, and every other screen keep real time.
  const RunState& run = Run();
  if (run.flags.paused || run.isDead || run.levelCleared) return 1;
  if (eng::Time::timeScale() == 0 || eng::Time::held()) return 1;
  std::string_view scene = world.sceneName();
  if (scene != scenes::kBonusStage && !LevelProgress::FromSceneName(scene)) return 1;
  return Stored().speedPercent / 100.0;
}

void Assist::SceneStarted(std::string_view sceneName) {
  auto level = LevelProgress::FromSceneName(sceneName);
  if (!level) return;  // the bonus stage belongs to the level it was entered from
  AssistTally& tally = Session().assist;
  if (tally.level == *level) return;
  tally.level = *level;
  tally.deathsInRow = 0;
}

void Assist::Died() {
  AssistTally& tally = Session().assist;
  if (tally.level.stageNo > 0) ++tally.deathsInRow;
}

void Assist::ForgetDeaths() {
  Session().assist.deathsInRow = 0;
}

bool Assist::SkipEarned(const LevelId& level) {
  const AssistTally& tally = Session().assist;
  return level.stageNo > 0 && tally.level == level && tally.deathsInRow >= kDeathsBeforeSkip &&
         Stored().skipOffer;
}

bool Assist::SkipOffered() {
  // Not while the hero lies dead (the last life may be gone) or the level is already won.
  const RunState& run = Run();
  if (run.isDead || run.levelCleared) return false;
  return SkipEarned(Session().assist.level);
}

bool Assist::SkipLevel(eng::World& world) {
  if (!SkipOffered()) return false;
  const LevelId level = Session().assist.level;
  GameData save = SaveData::LoadGame().value_or(GameData{});
  // The level after it as the game holds them: the next level of the stage, else the first of
  // the next stage (after a boss), else the end.
  LevelId next{level.stageNo, level.levelNo + 1};
  if (!world.SceneExists(LevelText(next))) next = {level.stageNo + 1, 1};
  bool last = !world.SceneExists(LevelText(next));
  save.stageNo = next.stageNo;
  save.levelNo = next.levelNo;
  save.checkPoint = 0;
  save.potCollected = 0;
  save.lifeCount = std::max(0, Run().lifeCount);
  if (!SaveData::SaveGame(save))
    eng::LogError("Skip level: the save could not be written; the game goes on from memory");
  // The tally counts its vitality bonus from here: nothing for a level that was not played.
  eng::Prefs().SetInt("vitalityCount", 0);
  eng::Prefs().Save();
  RunState& run = Run();
  run.flags.potCollected = false;
  run.score = save.score;

  SessionState& session = Session();
  session.attempt.running = false;
  session.lastClear = LastClear{};
  session.lastClear.level = level;
  session.lastClear.assisted = true;
  session.lastClear.skipped = true;
  session.assist.deathsInRow = 0;
  eng::LogInfo("Assist: skipped level " + LevelText(level) + " after its deaths in a row; on to " +
               (last ? std::string("the end") : LevelText(next)));

  // Out of the pause menu: the next screens run in real time with their sound.
  run.flags.paused = false;
  eng::Time::setTimeScale(1);
  eng::Audio::setPaused(false);
  world.LoadSceneAsync(std::string(last ? scenes::kOutro : scenes::kEndScene));
  return true;
}

void Assist::Trace(const eng::World& world, nlohmann::json& line) {
  AssistSettings s = Stored();
  const AssistTally& tally = Session().assist;
  nlohmann::json out;
  out["speed"] = s.speedPercent;
  out["drainOff"] = s.drainOff;
  out["skipOffer"] = s.skipOffer;
  out["level"] =
      tally.level.stageNo > 0 ? nlohmann::json(LevelText(tally.level)) : nlohmann::json(nullptr);
  out["deathsInRow"] = tally.deathsInRow;
  out["skipOffered"] = SkipOffered();
  out["skipTaken"] = Session().lastClear.skipped;
  out["assisted"] = Session().attempt.running && Session().attempt.assisted;
  out["clockScale"] = ClockScale(world);
  line["assist"] = out;
}

}  // namespace game
