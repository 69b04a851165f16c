#pragma once
// Spits one wave of venom (its `projectile`, a SnakeProjectile) once awake, but only in a frame in
// which the player holds the hammer; it never spits again.
#include "engine/core/World.h"
#include "game/enemies/EnemyController.h"

namespace game {

class Snake : public EnemyController {
 public:
  eng::TemplateRef projectile;  // level data: the spit
  static void Fields(eng::FieldTable<Snake>& t);
  void Start() override;
  void Update() override;

  bool hasFired() const { return !canShoot; }

 private:
  bool canShoot = true;
};

}  // namespace game
