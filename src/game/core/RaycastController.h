#pragma once
// The base of everything that moves itself by casting rays from the edges of its box collider
// instead of being pushed by the physics engine: the player's collision controller and the moving
// platforms.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"

namespace game {

// The four corners of the collider's bounds, shrunk by the skin width, in world units.
struct RaycastOrigins {
  eng::Vec2 topLeft;
  eng::Vec2 topRight;
  eng::Vec2 bottomLeft;
  eng::Vec2 bottomRight;
};

class RaycastController : public eng::Behaviour {
 public:
  // Level data: the layers the rays hit. Emptied when the player dies, so it falls through.
  eng::LayerMask collisionMask;
  // Ray origins lie this far inside the collider, so a ray never starts exactly on an edge and a
  // body resting on the ground still sees it.
  static constexpr float skinWidth = 0.015f;
  // Level data; held to 2 … kMaxRayCount on start.
  int horizontalRayCount = 4;
  int verticalRayCount = 4;
  static constexpr int kMaxRayCount = 64;

  float horizontalRaySpacing = 0;        // vertical distance between horizontal rays
  float verticalRaySpacing = 0;          // horizontal distance between vertical rays
  eng::BoxCollider* collider = nullptr;  // own, taken on start
  RaycastOrigins raycastOrigins;

  // The level-data fields every derived class lists in its own table.
  template <class C>
  static void RaycastFields(eng::FieldTable<C>& t) {
    t.Field("collisionMask", &RaycastController::collisionMask);
    t.Field("horizontalRayCount", &RaycastController::horizontalRayCount);
    t.Field("verticalRayCount", &RaycastController::verticalRayCount);
  }

  // Derived classes run this first, then their own start.
  void Start() override;
  // Ray counts and spacings from the collider's size; once on start.
  void CalculateRaySpacing();
  // The corners from where the collider is now; before every move.
  void UpdateRaycastOrigins();

 protected:
  // Shrunk world bounds of the own collider.
  eng::Rect SkinBounds() const;
};

}  // namespace game
