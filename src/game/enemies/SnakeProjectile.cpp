/*
 * Sets the flight's starting state, steps it each frame and books the object's own destruction at
 * the start.
 */
#include "game/enemies/SnakeProjectile.h"

#include "engine/core/World.h"

namespace game {

void SnakeProjectile::Start() {
  flight_.directionY = 0.1f;
  flight_.increaseSpeed = true;
  flight_.speedChanged = false;
  gameObject().world().Destroy(&gameObject(), kLifetime);
}

void SnakeProjectile::Update() {
  flight_.Step(*this, eng::Time::deltaTime());
}

}  // namespace game
