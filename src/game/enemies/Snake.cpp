#include "game/enemies/Snake.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/RunState.h"

namespace game {

void Snake::Fields(eng::FieldTable<Snake>& t) {
  EnemyFields(t);
  t.Field("projectile", &Snake::projectile);
}

void Snake::StartKind() {
  canShoot = true;
  if (projectile.empty())
    eng::LogLevelDataError("snake \"" + gameObject().name() + "\": projectile is not set");
}

void Snake::UpdateKind(float /*dt*/) {
  // It spits only at a hero who holds the hammer.
  if (allowMovement && Run().projectileNo == Weapon::Hammer && canShoot) {
    if (!projectile.empty()) gameObject().world().Instantiate(projectile, gameObject().position());
    canShoot = false;
  }
}

}  // namespace game
