/*
 * Gives derived movers the geometry they cast rays from: the start takes the box collider, limits
 * the ray counts and spaces the rays evenly over the shrunk bounds, and the corners are refreshed
 * separately as the collider moves.
 */
#include "game/core/RaycastController.h"

#include <algorithm>

#include "engine/core/World.h"

namespace game {

void RaycastController::Start() {
  collider = gameObject().Get<eng::BoxCollider>();
  if (!collider)
    eng::LogLevelDataError("object \"" + gameObject().name() + "\": " + typeName() +
                           " needs a BoxCollider on the same object; it will move without "
                           "colliding");
  // Each ray is a physics query every frame: a count in the thousands costs whole frames.
  horizontalRayCount =
      eng::LimitLevelData(*this, "horizontalRayCount", horizontalRayCount, 2, kMaxRayCount);
  verticalRayCount =
      eng::LimitLevelData(*this, "verticalRayCount", verticalRayCount, 2, kMaxRayCount);
  CalculateRaySpacing();
}

// Needs a collider; the two callers here return early without one.
eng::Rect RaycastController::SkinBounds() const {
  eng::Rect b = collider->bounds();
  b.min += eng::Vec2{skinWidth, skinWidth};
  b.max -= eng::Vec2{skinWidth, skinWidth};
  return b;
}

void RaycastController::CalculateRaySpacing() {
  // n rays leave n - 1 gaps, so a count of 1 would divide by zero below. With 4 rays, a 1 unit
  // side shrinks to 0.97 and gets a ray every 0.323.
  horizontalRayCount = std::max(horizontalRayCount, 2);
  verticalRayCount = std::max(verticalRayCount, 2);
  if (!collider) return;
  eng::Vec2 size = SkinBounds().Size();
  horizontalRaySpacing = size.y / float(horizontalRayCount - 1);
  verticalRaySpacing = size.x / float(verticalRayCount - 1);
}

void RaycastController::UpdateRaycastOrigins() {
  if (!collider) return;
  eng::Rect b = SkinBounds();
  raycastOrigins.bottomLeft = {b.min.x, b.min.y};
  raycastOrigins.bottomRight = {b.max.x, b.min.y};
  raycastOrigins.topLeft = {b.min.x, b.max.y};
  raycastOrigins.topRight = {b.max.x, b.max.y};
}

}  // namespace game
