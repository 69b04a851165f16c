/*
 * Moves an object along its zig-zag each frame, while a timer sequence flips the ramp through the
 * flags.
 */
#include "game/enemies/WaveFlight.h"

namespace game {

namespace {
eng::Sequence ChangeSpeed(WaveFlight& flight) {
  co_await eng::WaitSeconds(flight.halfPeriod);
  flight.increaseSpeed = !flight.increaseSpeed;
  // Step re-arms after this second wait, so a halfPeriod of 0.5 flips at about 0.5, 1.5 and 2.5
  // seconds.
  co_await eng::WaitSeconds(flight.halfPeriod);
  flight.speedChanged = false;
}
}  // namespace

void WaveFlight::Step(eng::Behaviour& owner, float dt) {
  owner.gameObject().Translate(eng::Vec2{-1, directionY} * (speed * dt));
  if (!speedChanged) {
    owner.StartSequence("ChangeSpeed", ChangeSpeed(*this));
    speedChanged = true;
  }
  // A single frame's step may carry it a little past ±1.
  if (increaseSpeed && directionY <= 1)
    directionY += kRamp * dt;
  else if (!increaseSpeed && directionY >= -1)
    directionY -= kRamp * dt;
}

}  // namespace game
