#pragma once
// Spits one wave of venom (its `projectile`, a SnakeProjectile) once awake, but only in a frame in
// which the player holds the hammer; it never spits again.
#include "engine/core/World.h"
#include "game/enemies/EnemyController.h"

namespace game {

class Snake : public EnemyController {
 public:
  eng::TemplateRef projectile;  // level data: the spit
  Snake() { wakesInView = true; }
  static void Fields(eng::FieldTable<Snake>& t);

  bool hasFired() const { return !canShoot; }

 private:
  void StartKind() override;
  void UpdateKind(float dt) override;

  bool canShoot = true;
};

}  // namespace game
