#include "game/core/Controller2D.h"

#include "engine/core/FieldCodecs.h"

#include <cmath>

#include "engine/core/World.h"
#include "game/core/Tags.h"

namespace game {

namespace {
constexpr eng::Vec2 kUp{0, 1};
bool IsOneWay(const eng::RaycastHit2D& hit) {
  return hit.gameObject()->tag() == tags::kPlatform;
}
}  // namespace

void Controller2D::Fields(eng::FieldTable<Controller2D>& t) {
  RaycastFields(t);
  t.Field("maxClimbAngle", &Controller2D::maxClimbAngle);
  t.Field("maxDescendAngle", &Controller2D::maxDescendAngle);
}

void Controller2D::Start() {
  RaycastController::Start();
  collisions.faceDir = 1;
}

float Controller2D::SurfaceAngle(eng::Vec2 normal) {
  // A normal from a float outline carries noise of about 1e-5 degrees; rounding to a thousandth
  // keeps a slope drawn at exactly 80 degrees at 80, so the climb limit means what it says.
  return std::round(eng::Angle(normal, kUp) * 1000.0f) / 1000.0f;
}

eng::RaycastHit2D Controller2D::Cast(eng::Vec2 origin, eng::Vec2 direction, float length) const {
  return eng::Physics2D::Raycast(origin, direction, length, collisionMask.value);
}

void Controller2D::Move(Vec3 velocity, bool standingOnPlatform) {
  if (velocity.x != 0) collisions.faceDir = int(eng::Sign(velocity.x));
  if (!collider) {
    // Reported on start; the object still moves, so a level-data slip does not freeze the game.
    collisions.Reset();
    collisions.velocityOld = velocity;
    gameObject().setPosition(gameObject().position() + velocity.xy());
    return;
  }
  UpdateRaycastOrigins();
  collisions.Reset();
  collisions.velocityOld = velocity;

  if (velocity.y < 0) DescendSlope(velocity);
  HorizontalCollisions(velocity);
  if (velocity.y != 0) VerticalCollisions(velocity);

  gameObject().setPosition(gameObject().position() + velocity.xy());
  if (standingOnPlatform) collisions.below = true;
}

void Controller2D::HorizontalCollisions(Vec3& velocity) {
  float directionX = float(collisions.faceDir);
  float rayLength = std::fabs(velocity.x) + skinWidth;
  // Standing still, a short ray in the facing direction still finds a wall we lean on.
  if (std::fabs(velocity.x) < skinWidth) rayLength = 2 * skinWidth;

  for (int i = 0; i < horizontalRayCount; ++i) {
    eng::Vec2 origin = directionX == -1 ? raycastOrigins.bottomLeft : raycastOrigins.bottomRight;
    origin.y += horizontalRaySpacing * float(i);
    eng::RaycastHit2D hit = Cast(origin, {directionX, 0}, rayLength);
    // A ray that starts inside a collider never blocks, so an overlapping object can move out.
    if (!hit || hit.distance == 0) continue;

    float slopeAngle = SurfaceAngle(hit.normal);
    if (i == 0 && slopeAngle <= maxClimbAngle) {
      if (collisions.descendingSlope) {
        // Going down one slope straight onto a rising one: climb the new one instead.
        collisions.descendingSlope = false;
        velocity = collisions.velocityOld;
      }
      float distanceToSlopeStart = 0;
      if (slopeAngle != collisions.slopeAngleOld) {
        // Walk up to the foot of a new slope first, then climb with what is left.
        distanceToSlopeStart = hit.distance - skinWidth;
        velocity.x -= distanceToSlopeStart * directionX;
      }
      ClimbSlope(velocity, slopeAngle);
      velocity.x += distanceToSlopeStart * directionX;
    }

    if (!collisions.climbingSlope || slopeAngle > maxClimbAngle) {
      velocity.x = (hit.distance - skinWidth) * directionX;
      rayLength = hit.distance;  // later rays only see nearer walls
      if (collisions.climbingSlope)
        velocity.y = eng::Tan(collisions.slopeAngle * eng::kDeg2Rad) * std::fabs(velocity.x);
      collisions.left = directionX == -1;
      collisions.right = directionX == 1;
    }
  }
}

void Controller2D::VerticalCollisions(Vec3& velocity) {
  float directionY = eng::Sign(velocity.y);
  float rayLength = std::fabs(velocity.y) + skinWidth;

  for (int i = 0; i < verticalRayCount; ++i) {
    // Cast from where the horizontal step has already put the object.
    eng::Vec2 origin = directionY == -1 ? raycastOrigins.bottomLeft : raycastOrigins.topLeft;
    origin.x += verticalRaySpacing * float(i) + velocity.x;
    eng::RaycastHit2D hit = Cast(origin, {0, directionY}, rayLength);
    if (!hit) continue;
    // One-way platforms: passed through going up, and no hold for a body already inside one.
    if (IsOneWay(hit) && (directionY == 1 || hit.distance == 0)) continue;

    velocity.y = (hit.distance - skinWidth) * directionY;
    rayLength = hit.distance;
    float slopeTan = eng::Tan(collisions.slopeAngle * eng::kDeg2Rad);
    // A ceiling met while climbing also shortens the step along the slope.
    if (collisions.climbingSlope && slopeTan > 1e-6f)
      velocity.x = velocity.y / slopeTan * eng::Sign(velocity.x);
    collisions.below = directionY == -1;
    collisions.above = directionY == 1;
  }

  if (collisions.climbingSlope) {
    // A change of slope ahead: stop at its start this move.
    float directionX = eng::Sign(velocity.x);
    float length = std::fabs(velocity.x) + skinWidth;
    eng::Vec2 origin = directionX == -1 ? raycastOrigins.bottomLeft : raycastOrigins.bottomRight;
    origin.y += velocity.y;
    eng::RaycastHit2D hit = Cast(origin, {directionX, 0}, length);
    if (hit) {
      float slopeAngle = SurfaceAngle(hit.normal);
      if (slopeAngle != collisions.slopeAngle) {
        velocity.x = (hit.distance - skinWidth) * directionX;
        collisions.slopeAngle = slopeAngle;
      }
    }
  }
}

void Controller2D::ClimbSlope(Vec3& velocity, float slopeAngle) {
  float moveDistance = std::fabs(velocity.x);
  float climbVelocityY = std::sin(slopeAngle * eng::kDeg2Rad) * moveDistance;
  // Jumping faster than the slope rises: leave the jump alone.
  if (velocity.y > climbVelocityY) return;
  velocity.y = climbVelocityY;
  // The distance along the slope equals the horizontal distance asked for.
  velocity.x = std::cos(slopeAngle * eng::kDeg2Rad) * moveDistance * eng::Sign(velocity.x);
  collisions.below = true;
  collisions.climbingSlope = true;
  collisions.slopeAngle = slopeAngle;
}

void Controller2D::DescendSlope(Vec3& velocity) {
  float directionX = eng::Sign(velocity.x);
  // From the trailing foot, which is the one still over the slope.
  eng::Vec2 origin = directionX == -1 ? raycastOrigins.bottomRight : raycastOrigins.bottomLeft;
  eng::RaycastHit2D hit = Cast(origin, {0, -1}, INFINITY);
  if (!hit) return;
  float slopeAngle = SurfaceAngle(hit.normal);
  if (slopeAngle == 0 || slopeAngle > maxDescendAngle) return;
  if (eng::Sign(hit.normal.x) != directionX) return;  // the slope rises in this direction
  // Close enough to follow the slope this move; otherwise it is a fall.
  if (hit.distance - skinWidth > eng::Tan(slopeAngle * eng::kDeg2Rad) * std::fabs(velocity.x))
    return;
  float moveDistance = std::fabs(velocity.x);
  velocity.x = std::cos(slopeAngle * eng::kDeg2Rad) * moveDistance * directionX;
  velocity.y -= std::sin(slopeAngle * eng::kDeg2Rad) * moveDistance;
  collisions.slopeAngle = slopeAngle;
  collisions.descendingSlope = true;
  collisions.below = true;
}

}  // namespace game
