#pragma once
// The four on-screen touch buttons' handlers. They do not move the player: they set the run-state
// flags below, which the player reads every frame. The keyboard and the gamepad are read by the
// player directly. Sits on an object that is never hidden; the buttons are bound to the handlers
// by name in the level data.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class Controls : public eng::Behaviour {
 public:
  // Run state: one copy for the whole program, reset whenever a Controls object starts.
  static inline bool dirLeft = false;    // the left button is held
  static inline bool dirRight = false;   // the right button is held
  static inline bool canJump = false;    // jump released since the last jump press
  static inline bool jump = false;       // a jump was asked for and not yet seen by the player
  static inline bool canShoot = false;   // shoot released since the last shoot press
  static inline bool shoot = false;      // a throw was asked for and not yet seen
  static inline bool sprinting = false;  // shoot held, or released less than 0.2 s ago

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
