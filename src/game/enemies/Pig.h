#pragma once
// Walks left once awake. A climbing pig rises by a quarter of its travel while its feet touch the
// ground and sinks by a quarter while they do not, which carries it up a slope.
#include "game/enemies/EnemyController.h"

namespace game {

class Pig : public EnemyController {
 public:
  bool moveDiagonallyUp = false;  // level data
  static constexpr float kFeetRay = 0.13f;
  static constexpr float kClimb = 0.25f;

  Pig() { wakesInView = true; }
  static void Fields(eng::FieldTable<Pig>& t);

  bool isGrounded() const { return grounded; }

 private:
  void StartKind() override;
  void UpdateKind(float dt) override;

  bool grounded = false;
  std::uint32_t groundMask = 0;
};

}  // namespace game
