/*
 * Copies the saved score and lives into the shared run state at the start, then reads that state
 * every frame for the labels, the pause screen and the death handling. A death is noticed by
 * polling isDead in Update, which writes the lives to the save; RestartLevel later reads them back
 * from there to choose the next scene. The buttons are decided in LateUpdate, from the flags as
 * the frame's Updates left them.
 */
#include "game/flow/ControllerManager.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/core/Assist.h"
#include "game/core/Ghosts.h"
#include "game/core/LevelProgress.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/core/Tags.h"
#include "game/core/TouchButtons.h"
#include "game/world/GhostFigure.h"
#include "game/world/Pot.h"

namespace game {

void ControllerManager::Fields(eng::FieldTable<ControllerManager>& t) {
  t.Field("scoreText", &ControllerManager::scoreText);
  t.Field("lifeText", &ControllerManager::lifeText);
  t.Field("pauseScreen", &ControllerManager::pauseScreen);
  t.Field("buttons", &ControllerManager::buttons);
  t.Field("inBonusStage", &ControllerManager::inBonusStage);
}

void ControllerManager::Awake() {
  // Before anything of the level starts: a pot taken before a restart still counts, and a level
  // without a pot does not keep the last level's.
  Pot::TakeSavedFlag();
}

void ControllerManager::Start() {
  restartLevel = false;
  save = gameObject().Get<SaveManager>();
  if (!save)
    eng::LogLevelDataError("ControllerManager \"" + gameObject().name() +
                           "\": no SaveManager on the same object; a death saves nothing");
  // Without a save to load, the defaults of GameData stand in, so the run state is set either way.
  GameData saved = SaveData::LoadGame().value_or(GameData{});
  Run().score = saved.score;
  Run().lifeCount = saved.lifeCount;
  // Every level has one of these, so this is where a level counts as reached (stage select).
  LevelProgress::Entered(gameObject().world().sceneName());
  Records::SceneStarted(gameObject().world().sceneName(), saved.checkPoint);
  hero_ = eng::MakeRef(gameObject().world().FindWithTag(tags::kPlayer));
  GhostFigure::Place(gameObject().world(), hero_.get());
  Assist::SceneStarted(gameObject().world().sceneName());
  if (inBonusStage) StartSequence("EnableControls", EnableControls());
}

void ControllerManager::Update() {
  RunState& run = Run();
  if (pauseScreen) pauseScreen->SetActive(run.flags.paused);
  scoreLabel_.Show(scoreText, run.score, true);
  lifeLabel_.Show(lifeText, run.lifeCount, false, true);
  Records::Tick(eng::Time::deltaTime() > 0 && !run.isDead && !run.levelCleared);
  if (const LevelAttempt& attempt = Session().attempt; attempt.running)
    Ghosts::Record(hero_.get(), attempt.inBonus, attempt.frames);

  if (run.isDead) {
    Records::Died();
    // Written every frame while dead; the save layer skips writes of unchanged content.
    if (save) {
      // Only the weapon and the lives are set here; the score in the run state is not copied into
      // the save.
      save->projectileNo = WeaponNumber(Weapon::None);  // a restart begins without one
      save->lifeCount = run.lifeCount;
      SaveData::SaveGame(*save);
    }
    // Update comes through here in every dead frame; the flag keeps the later ones from starting
    // the sequence again.
    if (!restartLevel) {
      Assist::Died();
      StartSequence("RestartLevel", RestartLevel());
      restartLevel = true;
    }
  }
}

void ControllerManager::LateUpdate() {
  ShowButtons(!(Run().flags.paused || Run().isDead || Run().levelCleared || inBonusStage) &&
              TouchButtons::Shown());
}

void ControllerManager::ShowButtons(bool show) {
  // The starting value -1 equals neither 0 nor 1, so the first call always sets the buttons; after
  // that only a change does.
  if (buttonsShown_ == int(show)) return;
  buttonsShown_ = int(show);
  for (auto& b : buttons)
    if (b) b->SetActive(show);
}

eng::Sequence ControllerManager::EnableControls() {
  co_await eng::WaitSeconds(1.7f);
  // The field from the level data doubles as the running state: once it is cleared, LateUpdate
  // stops holding the buttons back.
  inBonusStage = false;
}

eng::Sequence ControllerManager::RestartLevel() {
  co_await eng::WaitSeconds(4);
  auto saved = SaveData::LoadGame();
  // A count of 0 still restarts the level; -1 is the first that ends the game. With no save to
  // read, the level restarts too.
  bool gameOver = saved && saved->lifeCount < 0;
  gameObject().world().LoadSceneAsync(
      std::string(gameOver ? scenes::kGameOver : scenes::kSceneLoader));
}

}  // namespace game
