#pragma once
// A boulder that waits out of view on the right and, once its left edge reaches the view, rolls
// left at 0.75 units a second for good, hopping at every ground contact. Its template carries a
// Touchable beside it, by which the player's contacts know an obstacle that kills (unless the
// player skates or is protected) from one that only tackles.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"

namespace game {

class Boulder : public eng::Behaviour {
 public:
  static constexpr float kRollSpeed = 0.75f;
  static constexpr eng::Vec2 kHop{0, 20};

  static void Fields(eng::FieldTable<Boulder>& t);
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  bool rolling() const { return allowMovement; }

 private:
  eng::Rigidbody* rb = nullptr;
  eng::CircleCollider* collider = nullptr;
  bool allowMovement = false;
};

}  // namespace game
