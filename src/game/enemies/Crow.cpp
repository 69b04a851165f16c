/*
 * Sets the wave's shape once on start, then hands the flight the enemy's current speed every frame
 * it is awake.
 */
#include "game/enemies/Crow.h"

namespace game {

void Crow::Start() {
  EnemyController::Start();
  flight_.halfPeriod = kHalfPeriod;
  flight_.directionY = 0.1f;
  flight_.increaseSpeed = false;
  flight_.speedChanged = false;
}

void Crow::Update() {
  CheckPlayer();
  if (!allowMovement) return;
  flight_.speed = moveSpeed;  // 0 after death
  flight_.Step(*this, eng::Time::deltaTime());
}

}  // namespace game
