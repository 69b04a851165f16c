#include "game/ui/Entry.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/flow/SaveData.h"
#include "game/flow/SaveManager.h"
#include "game/ui/PlayPause.h"
#include "game/world/Ring.h"

namespace game {

void Entry::Fields(eng::FieldTable<Entry>& t) {
  t.Field("mainButton", &Entry::mainButton);
  t.Field("newGameWarning", &Entry::newGameWarning);
  t.Field("titleScreen", &Entry::titleScreen);
  t.Field("playerIcon", &Entry::playerIcon);
  t.Handler("NewGame", &Entry::NewGame);
  t.Handler("YesNewGame", &Entry::YesNewGame);
  t.Handler("NoNewGame", &Entry::NoNewGame);
  t.Handler("Continue", &Entry::Continue);
  t.Handler("Settings", &Entry::Settings);
  t.Handler("ExitGame", &Entry::ExitGame);
  t.Handler("Load14", &Entry::Load14);
  t.Handler("Load31", &Entry::Load31);
  t.Handler("Load52", &Entry::Load52);
  t.Handler("Load63", &Entry::Load63);
}

void Entry::Start() {
  PlayPause::paused = false;
  eng::Time::setTimeScale(1);
  eng::Audio::setPaused(false);
  if (playerIcon) playerIcon->setLocalScale({-1, 1});
  for (auto& b : mainButton)
    if (b) b->SetActive(false);
  if (newGameWarning) newGameWarning->SetActive(false);
  save = gameObject().Get<SaveManager>();
  if (!save)
    eng::LogLevelDataError("Entry \"" + gameObject().name() +
                           "\": no SaveManager on the same object; new games cannot be saved");
  buttonsActivated = false;
  canClick = false;
}

void Entry::Update() {
  if (buttonsActivated) return;
  // Without a title panel the buttons come at once.
  if (titleScreen && titleScreen->anchoredPosition.x >= 0.5f) return;
  if (playerIcon) playerIcon->setLocalScale({1, 1});
  StartSequence("ActivateButtons", ActivateButtons());
  buttonsActivated = true;
}

eng::Sequence Entry::ActivateButtons() {
  auto saved = SaveData::LoadGame();
  if (saved && CanContinue(saved->stageNo, saved->lifeCount)) ShowButton(0);
  co_await eng::WaitSeconds(0.2f);
  ShowButton(1);
  co_await eng::WaitSeconds(0.2f);
  ShowButton(2);
  co_await eng::WaitSeconds(0.2f);
  ShowButton(3);
  canClick = true;
}

void Entry::ShowButton(size_t index) {
  if (index < mainButton.size() && mainButton[index]) mainButton[index]->SetActive(true);
}

void Entry::NewGame() {
  if (!canClick) return;
  bool continueShown = !mainButton.empty() && mainButton[0] && mainButton[0]->activeSelf();
  if (continueShown && newGameWarning)
    newGameWarning->SetActive(true);
  else
    NewGameReset();
}

void Entry::YesNewGame() {
  NewGameReset();
}

void Entry::NoNewGame() {
  if (newGameWarning) newGameWarning->SetActive(false);
}

void Entry::NewGameReset() {
  if (!save) return;
  save->stageNo = 1;
  save->levelNo = 1;
  save->lifeCount = 2;
  save->score = 0;
  save->checkPoint = 0;
  save->potCollected = 0;
  save->projectileNo = 0;
  save->ringCount = 0;
  Ring::ringCount = 0;  // the count lives in the run state too
  SaveData::SaveGame(*save);
  gameObject().world().LoadSceneAsync("SceneLoader");
}

void Entry::Continue() {
  gameObject().world().LoadSceneAsync("SceneLoader");
}

// The one load that is not asynchronous; both switch at the end of this frame here.
void Entry::Settings() {
  gameObject().world().LoadScene("Settings");
}

void Entry::ExitGame() {
  eng::Runtime::RequestAppQuit();
}

void Entry::LoadFixedLevel(int stageNo, int levelNo, int checkPoint) {
  if (!save) return;
  save->stageNo = stageNo;
  save->levelNo = levelNo;
  save->lifeCount = 2;
  save->checkPoint = checkPoint;
  SaveData::SaveGame(*save);
  gameObject().world().LoadSceneAsync("SceneLoader");
}

void Entry::Load14() {
  LoadFixedLevel(1, 4, 2);
}
void Entry::Load31() {
  LoadFixedLevel(3, 1, 3);
}
void Entry::Load52() {
  LoadFixedLevel(5, 2, 4);
}
void Entry::Load63() {
  LoadFixedLevel(6, 3, 4);
}

}  // namespace game
