#include "game/flow/SceneLoader.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"
#include "game/core/Assist.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/Tags.h"
#include "game/flow/Labels.h"

namespace game {

void SceneLoader::Fields(eng::FieldTable<SceneLoader>& t) {
  t.Field("stageText", &SceneLoader::stageText);
  t.Field("levelText", &SceneLoader::levelText);
  t.Field("lifeTextUp", &SceneLoader::lifeTextUp);
  t.Field("lifeTextDown", &SceneLoader::lifeTextDown);
  t.Field("scoreText", &SceneLoader::scoreText);
  t.Field("recordText", &SceneLoader::recordText);
  t.Field("assistText", &SceneLoader::assistText);
}

std::string SceneLoader::LevelName(int stageNo, int levelNo) {
  return eng::IntToText(stageNo) + "-" + eng::IntToText(levelNo);
}

void SceneLoader::Awake() {
  // The level after the intro starts the hero from rest: the walk off the last exit (or the fall
  // to a death) would carry into its first steps, and a level would play differently after the
  // tally than from the menu. A return from the bonus stage skips the intro and keeps its fall.
  Run().velocity = {};
  GameData saved;
  if (auto record = SaveData::LoadGame())
    saved = *record;
  else
    eng::LogError("Level intro: there is no save file; the menu writes one first");
  stageNo_ = saved.stageNo;
  levelNo_ = saved.levelNo;
  SetLabel(stageText, eng::IntToText(saved.stageNo));
  SetLabel(levelText, eng::IntToText(saved.levelNo));
  SetLabel(lifeTextUp, eng::IntToText(saved.lifeCount));
  SetLabel(lifeTextDown, eng::IntToText(static_cast<long long>(saved.lifeCount) + 1));
  SetLabel(scoreText, ScoreText(saved.score));
  auto best = Records::Best(LevelId{saved.stageNo, saved.levelNo});
  SetLabel(recordText,
           best ? "BEST " + Records::TimeText(best->frames) + "   " + ScoreText(int(best->score))
                : std::string());
  SetLabel(assistText, Assist::SkipEarned(LevelId{saved.stageNo, saved.levelNo})
                           ? "THE PAUSE MENU CAN SKIP THIS LEVEL"
                           : std::string());
}

void SceneLoader::Start() {
  // Only a level that will load counts as started; a missing one goes back to the menu.
  std::string name = ShownLevelName();
  if (gameObject().world().SceneExists(name)) ReportLevelStart(name);
  StartSequence("LoadLevel", LoadLevel());
}

std::string SceneLoader::ShownLevelName() const {
  std::string stage = stageText ? stageText->text : eng::IntToText(stageNo_);
  std::string level = levelText ? levelText->text : eng::IntToText(levelNo_);
  return stage + "-" + level;
}

eng::Sequence SceneLoader::LoadLevel() {
  co_await eng::WaitSeconds(2);
  std::string name = ShownLevelName();
  eng::World& world = gameObject().world();
  if (!world.SceneExists(name)) {
    eng::LogError("Level intro: there is no level scene \"" + name +
                  "\" (from the save file); back to the main menu");
    world.LoadSceneAsync(std::string(scenes::kEntry));
    co_return;
  }
  world.LoadSceneAsync(name);
}

}  // namespace game
