#pragma once
// Creeps left in steps: once awake, it jumps `moveSpeed` units to the left every 1.5 seconds.
#include "game/enemies/EnemyController.h"

namespace game {

class Snail : public EnemyController {
 public:
  static constexpr float kStepPause = 1.5f;
  static void Fields(eng::FieldTable<Snail>& t) { EnemyFields(t); }
  void Start() override;
  void Update() override;
  // A step left, then the pause.
  eng::Sequence Move();

 private:
  bool moved = false;  // a step is in progress
};

}  // namespace game
