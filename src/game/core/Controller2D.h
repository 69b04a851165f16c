#pragma once
// The collision controller of the player (and of anything else that walks): shortens and bends a
// displacement by casting rays against `collisionMask`, moves its object by the result and reports
// what it touched. Walks up slopes to `maxClimbAngle` and down them to `maxDescendAngle`; colliders
// tagged "Platform" are one-way: entered from below, solid from above.
#include "game/core/RaycastController.h"
#include "game/core/Vec3.h"

namespace game {

// What the last move touched.
struct CollisionInfo {
  bool above = false;
  bool below = false;
  bool left = false;
  bool right = false;
  int faceDir = 0;  // +1 or −1: the last horizontal direction moved, used while standing still
  bool climbingSlope = false;
  bool descendingSlope = false;
  float slopeAngle = 0;     // degrees: the slope under or in front of the object this move
  float slopeAngleOld = 0;  // slopeAngle of the move before
  Vec3 velocityOld;         // the displacement asked for this move

  void Reset() {
    above = below = false;
    left = right = false;
    climbingSlope = descendingSlope = false;
    slopeAngleOld = slopeAngle;
    slopeAngle = 0;
  }
};

class Controller2D : public RaycastController {
 public:
  CollisionInfo collisions;
  float maxClimbAngle = 80;    // degrees; level data
  float maxDescendAngle = 75;  // degrees; level data

  static void Fields(eng::FieldTable<Controller2D>& t);
  void Start() override;

  // `velocity` is this frame's displacement in world units (a speed already multiplied by the
  // frame time). `standingOnPlatform`: a moving platform carries the object on its top.
  // Casts only the rays it needs and allocates nothing.
  void Move(Vec3 velocity, bool standingOnPlatform = false);

  // The unsigned angle in degrees between a surface normal and world up.
  static float SurfaceAngle(eng::Vec2 normal);

 private:
  void HorizontalCollisions(Vec3& velocity);
  void VerticalCollisions(Vec3& velocity);
  void ClimbSlope(Vec3& velocity, float slopeAngle);
  void DescendSlope(Vec3& velocity);
  eng::RaycastHit2D Cast(eng::Vec2 origin, eng::Vec2 direction, float length) const;
};

}  // namespace game
