#include "game/core/Controls.h"

#include "engine/core/FieldCodecs.h"
#include "engine/platform/Preferences.h"
#include "game/core/RunState.h"

namespace game {

namespace {
ControlFlags& Flags() {
  return Run().controls;
}
}  // namespace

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
  // Nothing held or asked for; both buttons armed for their first press.
  Flags() = ControlFlags{.canJump = true, .canShoot = true};
}

void Controls::OnDisable() {
  // A pending sprint release dies with this object's sequences; end the sprint now rather than
  // leave it on for good.
  if (sprintExitPending_) {
    sprintExitPending_ = false;
    Flags().sprinting = false;
  }
}

void Controls::MoveRight() {
  if (!TouchWorks()) return;
  Flags().dirLeft = false;
  Flags().dirRight = true;
}

void Controls::MoveLeft() {
  if (!TouchWorks()) return;
  Flags().dirRight = false;
  Flags().dirLeft = true;
}

// Either direction released stops both: holding left, pressing right, then letting go of left
// stops the player until right is pressed again.
void Controls::MoveStop() {
  Flags().dirLeft = false;
  Flags().dirRight = false;
}

void Controls::Jump() {
  if (!TouchWorks()) return;
  if (Flags().canJump) {
    Flags().jump = true;
    Flags().canJump = false;
  }
}

void Controls::JumpExit() {
  Flags().canJump = true;
}

void Controls::Shoot() {
  if (!TouchWorks()) return;
  Flags().sprinting = true;
  // A second tap within the release delay keeps the sprint without a gap.
  StopSequence("ExitSprintState");
  sprintExitPending_ = false;
  if (Flags().canShoot) {
    Flags().shoot = true;
    Flags().canShoot = false;
  }
}

void Controls::ShootExit() {
  Flags().canShoot = true;
  if (!Flags().sprinting) return;
  if (!isActiveAndEnabled()) {
    // No frames run here to time the delay (the button was hidden with us); stop at once.
    Flags().sprinting = false;
    return;
  }
  StopSequence("ExitSprintState");
  sprintExitPending_ = true;
  StartSequence("ExitSprintState", ExitSprintState());
}

eng::Sequence Controls::ExitSprintState() {
  co_await eng::WaitSeconds(0.2f);
  Flags().sprinting = false;
  sprintExitPending_ = false;
}

}  // namespace game
