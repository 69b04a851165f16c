#pragma once
// The pause menu of a level. While `paused` is set game time stands still (time scale 0, which
// also holds every timed sequence) and all sound is paused. The pause button, losing the window's
// focus (the phone's home button, switching apps) and Escape or the Android back key pause; the
// menu resumes, or returns to the main menu after a confirmation (which writes nothing: progress
// since the last save is lost). The screen stays awake while the level runs and may sleep while
// it is paused.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class PlayPause : public eng::Behaviour {
 public:
  // The pause flag is the run state's flags.paused (RunState.h); the main menu also clears it,
  // and restores time and sound.

  std::vector<eng::Ref<eng::GameObject>> buttons;  // the pause menu's own buttons
  eng::Ref<eng::GameObject> mainMenuWarning;       // asks before leaving for the main menu
  eng::Ref<eng::GameObject> skipButton;            // assist mode's skip, shown while offered
  eng::Ref<eng::GameObject> skipWarning;           // asks before skipping the level

  static void Fields(eng::FieldTable<PlayPause>& t);
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The app went to the background: a running level pauses, so it comes back at the pause
  // menu. Outside a level this does nothing. True when a level was paused.
  static bool PauseForBackground();

  void Pause();
  void Resume();
  void MainMenu();
  void MainMenuYes();
  void MainMenuNo();
  void SkipLevel();
  void SkipLevelYes();
  void SkipLevelNo();

 private:
  void ShowButtons(bool show);
  void ShowSkip();
  void BackKey();

  static inline PlayPause* level_ = nullptr;  // the pause menu of the running level
  bool buttonsShown_ = true;
};

}  // namespace game
