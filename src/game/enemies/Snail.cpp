#include "game/enemies/Snail.h"

namespace game {

void Snail::StartKind() {
  moved = false;
}

void Snail::UpdateKind(float /*dt*/) {
  if (allowMovement && !moved) {
    StartSequence("Move", Move());
    moved = true;
  }
}

eng::Sequence Snail::Move() {
  // A jump, not a glide; after death the steps go on with a speed of 0.
  eng::Vec2 p = gameObject().position();
  gameObject().setPosition({p.x - moveSpeed, p.y});
  co_await eng::WaitSeconds(kStepPause);
  moved = false;
}

}  // namespace game
