#pragma once
// Creeps left in steps: once awake, it jumps `moveSpeed` units to the left every 1.5 seconds.
#include "game/enemies/EnemyController.h"

namespace game {

class Snail : public EnemyController {
 public:
  static constexpr float kStepPause = 1.5f;
  Snail() { wakesInView = true; }
  static void Fields(eng::FieldTable<Snail>& t) { EnemyFields(t); }
  // A step left, then the pause.
  eng::Sequence Move();

 private:
  void StartKind() override;
  void UpdateKind(float dt) override;

  bool moved = false;  // a step is in progress
};

}  // namespace game
