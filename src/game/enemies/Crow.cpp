/*
 * Sets up the wave flight once at start, then steps it with the current speed while awake.
 */
#include "game/enemies/Crow.h"

namespace game {

void Crow::StartKind() {
  flight_.halfPeriod = kHalfPeriod;
  flight_.directionY = 0.1f;
  flight_.increaseSpeed = false;
  flight_.speedChanged = false;
}

void Crow::UpdateKind(float dt) {
  if (!allowMovement) return;
  flight_.speed = moveSpeed;  // 0 after death
  flight_.Step(*this, dt);
}

}  // namespace game
