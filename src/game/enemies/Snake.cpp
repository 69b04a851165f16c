/*
 * Checks each frame whether the snake is awake and the player holds the hammer, and spits the
 * first time both are true.
 */
#include "game/enemies/Snake.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/PlayerController.h"

namespace game {

void Snake::Fields(eng::FieldTable<Snake>& t) {
  EnemyFields(t);
  t.Field("projectile", &Snake::projectile);
}

void Snake::Start() {
  canShoot = true;
  EnemyController::Start();
  if (projectile.empty())
    eng::LogLevelDataError("snake \"" + gameObject().name() + "\": projectile is not set");
}

void Snake::Update() {
  CheckPlayer();
  constexpr int kHammer = 1;
  if (allowMovement && PlayerController::projectileNo == kHammer && canShoot) {
    if (!projectile.empty()) gameObject().world().Instantiate(projectile, gameObject().position());
    // Cleared even with no projectile set, so the chance is spent either way.
    canShoot = false;
  }
}

}  // namespace game
