/*
 * Moves an enemy by aiming at one point after another. Until allowMovement is set it bobs between
 * two heights; after that it dives until a downward ray meets ground, and from there hops left
 * between two new heights. posY, posYOffset and moveUp serve both the bobbing and the hopping, so
 * landing overwrites them.
 */
#include "game/enemies/Bat.h"

#include "game/core/Tags.h"

namespace game {

void Bat::StartKind() {
  const eng::Vec2 p = gameObject().position();
  posY = p.y;
  posYOffset = p.y + kBob;
  moveUp = true;
  checkGround = true;
  grounded = false;
  groundMask = gameObject().world().GetMask({layers::kGround});
}

void Bat::UpdateKind(float dt) {
  if (!allowMovement)
    Hover(dt);
  else
    DiveOrHop(dt);
}

void Bat::Hover(float dt) {
  eng::GameObject& self = gameObject();
  const eng::Vec2 p = self.position();
  const eng::Vec2 aim{p.x, moveUp ? posYOffset : posY};
  const eng::Vec2 next = eng::MoveTowards(p, aim, moveSpeed * dt);
  self.setPosition(next);
  // Move-towards lands exactly on its aim, so exact comparison finds the turn.
  if (next.y == posYOffset)
    moveUp = false;
  else if (next.y == posY)
    moveUp = true;
}

void Bat::DiveOrHop(float dt) {
  eng::GameObject& self = gameObject();
  const eng::Vec2 p = self.position();
  const bool hit = static_cast<bool>(eng::Physics2D::Raycast(p, {0, -1}, kGroundRay, groundMask));
  if (hit && checkGround) {
    // Only the first ground hit counts.
    if (!grounded) {
      // Landing at (3, 1) sets the aim to (2.8, 1.1); once there, the next is (2.6, 1).
      moveUp = true;
      posY = p.y;
      posYOffset = p.y + kHopHeight;
      posX = p.x - kHopLength;
      grounded = true;
    }
    checkGround = false;
  }
  if (!grounded) {
    // kDive is not of unit length: the fall runs at twice moveSpeed, the leftward drift at
    // moveSpeed.
    self.Translate(kDive * (moveSpeed * 2 * dt));
    return;
  }
  const eng::Vec2 next = eng::MoveTowards(p, hopTarget(), moveSpeed * dt);
  self.setPosition(next);
  // Exact comparison works here for the same reason as in Hover.
  if (next == eng::Vec2{posX, posYOffset}) {
    moveUp = false;
    posX = next.x - kHopLength;
  } else if (next == eng::Vec2{posX, posY}) {
    moveUp = true;
    posX = next.x - kHopLength;
  }
}

}  // namespace game
