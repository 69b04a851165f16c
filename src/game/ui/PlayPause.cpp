#include "game/ui/PlayPause.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/OsServices.h"
#include "game/core/Assist.h"
#include "game/core/Bindings.h"
#include "game/core/RunState.h"

namespace game {

void PlayPause::Fields(eng::FieldTable<PlayPause>& t) {
  t.Field("buttons", &PlayPause::buttons);
  t.Field("mainMenuWarning", &PlayPause::mainMenuWarning);
  t.Field("skipButton", &PlayPause::skipButton);
  t.Field("skipWarning", &PlayPause::skipWarning);
  t.Handler("Pause", &PlayPause::Pause);
  t.Handler("Resume", &PlayPause::Resume);
  t.Handler("MainMenu", &PlayPause::MainMenu);
  t.Handler("MainMenuYes", &PlayPause::MainMenuYes);
  t.Handler("MainMenuNo", &PlayPause::MainMenuNo);
  t.Handler("SkipLevel", &PlayPause::SkipLevel);
  t.Handler("SkipLevelYes", &PlayPause::SkipLevelYes);
  t.Handler("SkipLevelNo", &PlayPause::SkipLevelNo);
}

void PlayPause::Start() {
  Bindings::Load();
  level_ = this;
  Run().flags.paused = false;
  ShowButtons(true);
  if (mainMenuWarning) mainMenuWarning->SetActive(false);
  if (skipWarning) skipWarning->SetActive(false);
}

void PlayPause::Update() {
  const eng::InputState& input = eng::Input::state();
  if (input.FocusLostThisFrame()) Pause();
  // A full-screen ad holds time and takes the back key; the menu neither opens nor closes
  // behind it.
  if (!eng::Time::held() && (Bindings::Down(Action::Pause) || Bindings::BackDown())) BackKey();

  float scale = Run().flags.paused ? 0.0f : 1.0f;
  if (eng::Time::timeScale() != scale) eng::Time::setTimeScale(scale);
  if (eng::Audio::paused() != Run().flags.paused) eng::Audio::setPaused(Run().flags.paused);
  ShowSkip();
  // The game keeps the screen on while it is in front (the ad manager does so from the menu).
  if (eng::ScreenSleepAllowed()) eng::SetScreenSleepAllowed(false);
}

void PlayPause::OnDestroy() {
  if (level_ != this) return;
  level_ = nullptr;
}

bool PlayPause::PauseForBackground() {
  if (!level_) return false;
  level_->Pause();
  return true;
}

void PlayPause::BackKey() {
  // Back steps out of what is open: the dialog, then the pause menu; in play it pauses.
  if (mainMenuWarning && mainMenuWarning->activeSelf())
    MainMenuNo();
  else if (skipWarning && skipWarning->activeSelf())
    SkipLevelNo();
  else if (Run().flags.paused)
    Resume();
  else
    Pause();
}

void PlayPause::Pause() {
  Run().flags.paused = true;
}

void PlayPause::Resume() {
  Run().flags.paused = false;
}

void PlayPause::MainMenu() {
  ShowButtons(false);
  if (mainMenuWarning) mainMenuWarning->SetActive(true);
}

void PlayPause::MainMenuYes() {
  if (mainMenuWarning) mainMenuWarning->SetActive(false);
  gameObject().world().LoadSceneAsync("Entry");
}

void PlayPause::MainMenuNo() {
  if (mainMenuWarning) mainMenuWarning->SetActive(false);
  ShowButtons(true);
}

void PlayPause::SkipLevel() {
  // A level given up cannot be taken back: ask first, as leaving for the menu does.
  if (!skipWarning) {
    SkipLevelYes();
    return;
  }
  ShowButtons(false);
  skipWarning->SetActive(true);
}

void PlayPause::SkipLevelYes() {
  if (skipWarning) skipWarning->SetActive(false);
  Assist::SkipLevel(gameObject().world());
}

void PlayPause::SkipLevelNo() {
  if (skipWarning) skipWarning->SetActive(false);
  ShowButtons(true);
}

void PlayPause::ShowButtons(bool show) {
  buttonsShown_ = show;
  for (auto& b : buttons)
    if (b) b->SetActive(show);
  ShowSkip();
}

void PlayPause::ShowSkip() {
  // With the pause menu's own buttons, once assist mode offers it.
  if (!skipButton) return;
  bool show = buttonsShown_ && Run().flags.paused && Assist::SkipOffered();
  if (skipButton->activeSelf() != show) skipButton->SetActive(show);
}

}  // namespace game
