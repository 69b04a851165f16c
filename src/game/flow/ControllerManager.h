#pragma once
// The in-level manager, on the level's "Canvas" beside its SaveManager. It starts the level with
// the saved score and lives, keeps the HUD's score and lives labels current, shows the pause
// screen while paused, hides the touch buttons whenever they must not be used, and handles a
// death: it saves the lives (dropping the weapon) and 4 seconds later restarts the level through
// the intro, or goes to "GameOver" when no lives are left.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"
#include "game/flow/Labels.h"

namespace game {

class SaveManager;

class ControllerManager : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> scoreText;  // "00" for 0
  eng::Ref<eng::Text> lifeText;   // "0" when none are left
  eng::Ref<eng::GameObject> pauseScreen;
  std::vector<eng::Ref<eng::GameObject>> buttons;  // the touch buttons
  bool inBonusStage = false;  // hides the buttons for the first 1.7 s of the scene

  static void Fields(eng::FieldTable<ControllerManager>& t);
  void Awake() override;
  void Start() override;
  void Update() override;
  // After every Update: a clear or a death set this frame hides the buttons in this frame.
  void LateUpdate() override;

 private:
  void ShowButtons(bool show);
  eng::Sequence EnableControls();
  eng::Sequence RestartLevel();

  SaveManager* save = nullptr;
  eng::Ref<eng::GameObject> hero_;  // the hero, whose look the attempt's ghost records
  bool restartLevel = false;
  int buttonsShown_ = -1;  // -1 until first set
  NumberLabel scoreLabel_, lifeLabel_;
};

}  // namespace game
