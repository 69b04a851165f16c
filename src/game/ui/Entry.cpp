#include "game/ui/Entry.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "game/core/Assist.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/flow/Labels.h"
#include "game/flow/SceneLoader.h"

namespace game {

void Entry::Fields(eng::FieldTable<Entry>& t) {
  t.Field("mainButton", &Entry::mainButton);
  t.Field("newGameWarning", &Entry::newGameWarning);
  t.Field("titleScreen", &Entry::titleScreen);
  t.Field("playerIcon", &Entry::playerIcon);
  t.Field("stageSelect", &Entry::stageSelect);
  t.Field("stageSelectButton", &Entry::stageSelectButton);
  t.Field("levelButton", &Entry::levelButton);
  t.Field("levelBest", &Entry::levelBest);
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
  t.Handler("StageSelect", &Entry::StageSelect);
  t.Handler("StageSelectBack", &Entry::StageSelectBack);
}

void Entry::Start() {
  Run().flags.paused = false;
  eng::Time::setTimeScale(1);
  eng::Audio::setPaused(false);
  if (playerIcon) playerIcon->setLocalScale({-1, 1});
  for (auto& b : mainButton)
    if (b) b->SetActive(false);
  if (newGameWarning) newGameWarning->SetActive(false);
  if (stageSelect) stageSelect->SetActive(false);
  if (levelButton.size() != kFixedLevels.size())
    eng::LogLevelDataError("Entry \"" + gameObject().name() +
                           "\": " + std::to_string(levelButton.size()) +
                           " level buttons; the stage select has 4 (1-4, 3-1, 5-2, 6-3)");
  levelColors_.clear();
  for (auto& b : levelButton) {
    auto* img = b ? b->gameObject().Get<eng::Image>() : nullptr;
    auto* label = b ? b->gameObject().Get<eng::Text>() : nullptr;
    levelColors_.emplace_back(img ? img->color : eng::Color{}, label ? label->color : eng::Color{});
  }
  RefreshLevelButtons();
  save = gameObject().Get<SaveManager>();
  if (!save)
    eng::LogLevelDataError("Entry \"" + gameObject().name() +
                           "\": no SaveManager on the same object; new games cannot be saved");
  buttonsActivated = false;
  canClick = false;
}

void Entry::Update() {
  // Set as soon as the sequence is launched, so later frames cannot launch it again.
  if (buttonsActivated) return;
  // Without a title panel the buttons come at once.
  if (titleScreen && titleScreen->anchoredPosition.x >= 0.5f) return;
  if (playerIcon) playerIcon->setLocalScale({1, 1});
  StartSequence("ActivateButtons", ActivateButtons());
  buttonsActivated = true;
}

// Every main button after the other, 0.2 s apart (the scene has five: continue, new game,
// settings, stages, exit); the menu is ready with the last.
eng::Sequence Entry::ActivateButtons() {
  auto saved = SaveData::LoadGame();
  // A save naming a level this game does not have (from a newer version, or a damaged file)
  // would only bounce off the intro back to this menu: no continue for it, the save kept as it is.
  if (saved && CanContinue(saved->stageNo, saved->lifeCount)) {
    std::string name = SceneLoader::LevelName(saved->stageNo, saved->levelNo);
    if (gameObject().world().SceneExists(name))
      ShowButton(0);
    else
      eng::LogError("Main menu: the saved game names level \"" + name +
                    "\", which is not in this game; no continue (the save is kept)");
  }
  for (size_t i = 1; i < mainButton.size(); ++i) {
    co_await eng::WaitSeconds(0.2f);
    ShowButton(i);
  }
  canClick = true;
}

void Entry::ShowButton(size_t index) {
  if (index < mainButton.size() && mainButton[index]) mainButton[index]->SetActive(true);
}

// Whether a game would be overwritten is judged by the continue button, which ActivateButtons
// shows only for a save that can go on. Without a warning panel the new game starts at once.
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
  save->StartStage(1);
  save->score = 0;
  SaveData::SaveGame(*save);
  Assist::ForgetDeaths();
  gameObject().world().LoadSceneAsync("SceneLoader");
}

// Needs no check of the save, because its button is shown only after ActivateButtons has made one.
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

void Entry::LoadFixedLevel(const FixedLevel& fixed) {
  if (!save) return;
  // A level not in this game would only bounce back from the intro, with the saved game already
  // overwritten: keep the save and stay.
  std::string name = SceneLoader::LevelName(fixed.level.stageNo, fixed.level.levelNo);
  eng::World& world = gameObject().world();
  if (!world.SceneExists(name)) {
    eng::LogError("Main menu: there is no level scene \"" + name +
                  "\" to start; the saved game is kept");
    return;
  }
  // Load14, for example, writes stage 1, level 4 and checkpoint 2. The saved game is replaced here
  // without the question that NewGame asks.
  save->stageNo = fixed.level.stageNo;
  save->levelNo = fixed.level.levelNo;
  save->lifeCount = SaveManager::kNewGameLives;
  save->checkPoint = fixed.checkPoint;
  SaveData::SaveGame(*save);
  world.LoadSceneAsync("SceneLoader");
}

// The index here, the button's place in levelButton and the entry in kFixedLevels must agree, or a
// button would unlock by one level and start another.
void Entry::Load14() {
  LoadFixedLevel(kFixedLevels[0]);
}
void Entry::Load31() {
  LoadFixedLevel(kFixedLevels[1]);
}
void Entry::Load52() {
  LoadFixedLevel(kFixedLevels[2]);
}
void Entry::Load63() {
  LoadFixedLevel(kFixedLevels[3]);
}

// With no recorded progress nothing is unlocked. A furthest level of 3-1 opens 1-4 and 3-1 but not
// 5-2. The scene test is the same as in LoadFixedLevel, so an open button is not refused there for
// a missing scene.
bool Entry::Unlocked(const FixedLevel& fixed, const std::optional<LevelId>& furthest) const {
  return furthest && furthest->AtOrPast(fixed.level) &&
         gameObject().world().SceneExists(
             SceneLoader::LevelName(fixed.level.stageNo, fixed.level.levelNo));
}

eng::GameObject* Entry::RefreshLevelButtons() {
  // Locked: the level data's colours at 40 %, so the label still reads.
  constexpr float kDim = 0.4f;
  auto dim = [](eng::Color c) { return eng::Color{c.r * kDim, c.g * kDim, c.b * kDim, c.a}; };
  std::optional<LevelId> furthest = LevelProgress::Furthest();
  eng::GameObject* furthestOpen = nullptr;
  for (size_t i = 0; i < levelButton.size() && i < kFixedLevels.size(); ++i) {
    eng::Button* b = levelButton[i].get();
    if (!b) continue;
    bool open = Unlocked(kFixedLevels[i], furthest);
    b->interactable = open;
    auto [imageColor, labelColor] = levelColors_[i];
    if (auto* img = b->gameObject().Get<eng::Image>())
      img->color = open ? imageColor : dim(imageColor);
    if (auto* label = b->gameObject().Get<eng::Text>())
      label->color = open ? labelColor : dim(labelColor);
    if (open) furthestOpen = &b->gameObject();
    if (i < levelBest.size()) {
      auto best = Records::Best(kFixedLevels[i].level);
      SetLabel(levelBest[i], open && best ? Records::TimeText(best->frames) : std::string());
    }
  }
  return furthestOpen;
}

void Entry::StageSelect() {
  if (!canClick || !stageSelect) return;
  // The new-game question has no shade: the stages button below it can still be tapped.
  if (newGameWarning && newGameWarning->activeSelf()) return;
  // Done before the panel appears, so it opens with its locks up to date.
  eng::GameObject* first = RefreshLevelButtons();
  stageSelect->SetActive(true);
  // The focus goes to the furthest open level (the one a returning player wants), else to the
  // panel's own first choice.
  if (auto* ui = eng::UiSystem::Current()) {
    if (!first)
      if (auto* modal = stageSelect->Get<eng::UiModal>()) first = modal->firstFocus.get();
    if (first) ui->SetFocus(first);
  }
}

// The focused button may have just been hidden with the panel, so the focus goes back to the
// button that opened it.
void Entry::StageSelectBack() {
  if (stageSelect) stageSelect->SetActive(false);
  if (auto* ui = eng::UiSystem::Current(); ui && stageSelectButton)
    ui->SetFocus(stageSelectButton.get());
}

}  // namespace game
