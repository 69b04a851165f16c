/*
 * Moves the pig by a direct translation each frame; the mask fetched once in StartKind limits the
 * feet ray to ground.
 */
#include "game/enemies/Pig.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/Tags.h"

namespace game {

void Pig::Fields(eng::FieldTable<Pig>& t) {
  EnemyFields(t);
  t.Field("moveDiagonallyUp", &Pig::moveDiagonallyUp);
}

void Pig::StartKind() {
  groundMask = gameObject().world().GetMask({layers::kGround});
}

void Pig::UpdateKind(float dt) {
  if (!allowMovement) return;
  eng::Vec2 direction{-1, 0};
  if (moveDiagonallyUp) {
    grounded = static_cast<bool>(
        eng::Physics2D::Raycast(gameObject().position(), {0, -1}, kFeetRay, groundMask));
    direction.y = grounded ? kClimb : -kClimb;
  }
  // Not normalised: at moveSpeed 2 a climbing pig covers 2 units across and 0.5 vertically per
  // second.
  gameObject().Translate(direction * (moveSpeed * dt));
}

}  // namespace game
