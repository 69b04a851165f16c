#include "game/enemies/Snake.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/RunState.h"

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
  // It spits only at a hero who holds the hammer.
  if (allowMovement && Run().projectileNo == Weapon::Hammer && canShoot) {
    if (!projectile.empty()) gameObject().world().Instantiate(projectile, gameObject().position());
    canShoot = false;
  }
}

}  // namespace game
