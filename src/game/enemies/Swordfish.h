#pragma once
// Hangs frozen until it comes into view, then drops onto its pad (`collisionObject`, tagged
// "Swordfish"), which follows it below at a fixed height, and is thrown up and to the left again
// and again. Dead, it has no collider and falls through the pad.
#include "engine/core/Ref.h"
#include "game/enemies/EnemyController.h"

namespace game {

class Swordfish : public EnemyController {
 public:
  eng::Ref<eng::GameObject> collisionObject;  // level data: the pad
  static constexpr eng::Vec2 kLeap{-40, 250};

  Swordfish() { wakesInView = true; }
  static void Fields(eng::FieldTable<Swordfish>& t);
  void OnCollisionEnter(const eng::Collision& collision) override;

 private:
  void StartKind() override;
  void UpdateKind(float dt) override;
};

}  // namespace game
