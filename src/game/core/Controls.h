#pragma once
// The four on-screen touch buttons' handlers. They do not move the player: they set the run
// state's control flags (RunState.h), which Bindings reads as one more device beside the keyboard
// and the gamepad, so the player sees one set of actions. The flags are reset whenever a Controls
// object starts. Sits on an object that is never hidden; the buttons are bound to the handlers by
// name in the level data.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class Controls : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<Controls>& t);
  void Start() override;
  void OnDisable() override;

  // Press and release handlers of the buttons. Presses act only while touch is switched on
  // ("IsTouchWork" is 1); releases always act, so nothing stays held.
  void MoveRight();
  void MoveLeft();
  void MoveStop();
  void Jump();
  void JumpExit();
  void Shoot();
  void ShootExit();

  // Touch input is switched on in the settings (read on every press).
  static bool TouchWorks();

 private:
  eng::Sequence ExitSprintState();
  bool sprintExitPending_ = false;
};

}  // namespace game
