#include "game/core/Controls.h"

#include "engine/core/FieldCodecs.h"
#include "engine/platform/Preferences.h"

namespace game {

void Controls::Fields(eng::FieldTable<Controls>& t) {
  t.Handler("MoveRight", &Controls::MoveRight);
  t.Handler("MoveLeft", &Controls::MoveLeft);
  t.Handler("MoveStop", &Controls::MoveStop);
  t.Handler("Jump", &Controls::Jump);
  t.Handler("JumpExit", &Controls::JumpExit);
  t.Handler("Shoot", &Controls::Shoot);
  t.Handler("ShootExit", &Controls::ShootExit);
}

bool Controls::TouchWorks() {
  return eng::Prefs().GetInt("IsTouchWork", 1) == 1;
}

void Controls::Start() {
  sprinting = false;
  canShoot = true;
  shoot = false;
  canJump = true;
  jump = false;
  dirLeft = false;
  dirRight = false;
}

void Controls::OnDisable() {
  // A pending sprint release dies with this object's sequences; end the sprint now rather than
  // leave it on for good.
  if (sprintExitPending_) {
    sprintExitPending_ = false;
    sprinting = false;
  }
}

void Controls::MoveRight() {
  if (!TouchWorks()) return;
  dirLeft = false;
  dirRight = true;
}

void Controls::MoveLeft() {
  if (!TouchWorks()) return;
  dirRight = false;
  dirLeft = true;
}

// Either direction released stops both: holding left, pressing right, then letting go of left
// stops the player until right is pressed again.
void Controls::MoveStop() {
  dirLeft = false;
  dirRight = false;
}

void Controls::Jump() {
  if (!TouchWorks()) return;
  if (canJump) {
    jump = true;
    canJump = false;
  }
}

void Controls::JumpExit() {
  canJump = true;
}

void Controls::Shoot() {
  if (!TouchWorks()) return;
  sprinting = true;
  // A second tap within the release delay keeps the sprint without a gap.
  StopSequence("ExitSprintState");
  sprintExitPending_ = false;
  if (canShoot) {
    shoot = true;
    canShoot = false;
  }
}

void Controls::ShootExit() {
  canShoot = true;
  if (!sprinting) return;
  if (!isActiveAndEnabled()) {
    // No frames run here to time the delay (the button was hidden with us); stop at once.
    sprinting = false;
    return;
  }
  StopSequence("ExitSprintState");
  sprintExitPending_ = true;
  StartSequence("ExitSprintState", ExitSprintState());
}

eng::Sequence Controls::ExitSprintState() {
  co_await eng::WaitSeconds(0.2f);
  sprinting = false;
  sprintExitPending_ = false;
}

}  // namespace game
