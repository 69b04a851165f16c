#pragma once
// A solid platform that travels along waypoints and carries its passengers (the player) without
// letting them sink in or be left behind: rays from its edges find who is in the way or riding,
// and each passenger is moved through its own Controller2D, before the platform when pushed by a
// rising platform or from the side, after it when riding on top. Options: wait for the player's
// touch before starting, vanish a while after starting, carry only from above (one-way), vanish
// when the level's key is taken (bonus platform).
#include <unordered_map>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/core/Controller2D.h"
#include "game/core/RaycastController.h"
#include "game/core/Vec3.h"

namespace game {

class MovingPlatform : public RaycastController {
 public:
  struct PassengerMovement {
    eng::GameObject* transform = nullptr;
    Vec3 velocity;
    bool standingOnPlatform = false;
    bool moveBeforePlatform = false;
    // The axis along which the platform's edge shoves the passenger (0 x, 1 y), or -1 for a
    // rider carried on top: a shove cut short by solid ground squeezes the passenger.
    int pushAxis = -1;
    PassengerMovement() = default;
    PassengerMovement(eng::GameObject* _transform, Vec3 _velocity, bool _standingOnPlatform,
                      bool _moveBeforePlatform)
        : transform(_transform),
          velocity(_velocity),
          standingOnPlatform(_standingOnPlatform),
          moveBeforePlatform(_moveBeforePlatform) {}
  };

  // --- level data ---
  eng::LayerMask passengerMask;
  std::vector<Vec3> localWaypoints;  // relative to where the platform starts
  float speed = 0;
  bool cyclic = false;
  bool destroyable = false;
  bool onTouchMovement = false;
  bool oneWayPlatform = false;
  bool bonusPlatform = false;
  float waitTime = 0;
  float destroyTime = 0;
  float easeAmount = 0;
  bool customizableRay = false;
  Vec3 customRayPosition;
  float customRayLength = 0;

  bool canMove = false;
  std::vector<Vec3> globalWaypoints;

  // A one-way platform gives up its vertical rays while the player's feet are below its top.
  static constexpr int kOneWayRays = 16;
  // Past this the curve is a jump from one waypoint to the next.
  static constexpr float kMaxEase = 20;
  // Start rays lie this far above the top, so the player's feet cross them.
  static constexpr float kRayLift = 0.02f;
  // A shove cut shorter than this by the ground is the controller's float noise, not a squeeze.
  static constexpr float kSqueezeSlack = 1e-3f;
  // Each shove again up a slope leaves 1 − cos(angle) of the last: three close a 60° slope's gap
  // to an eighth.
  static constexpr int kShoveAgain = 3;

  static void Fields(eng::FieldTable<MovingPlatform>& t);
  void Start() override;
  void Update() override;
  void ForceRays();

  // For the trace and tests.
  int waypointIndex() const { return fromWaypointIndex; }
  Vec3 lastMove() const { return velocity; }
  const std::vector<PassengerMovement>& passengers() const { return passengerMovement; }

 private:
  float Ease(float x) const;
  Vec3 CalculatePlatformMovement();
  void CalculatePassengerMovement(Vec3 v);
  void MovePassengers(bool beforeMovePlatform);
  void Squeezed(const PassengerMovement& p, Controller2D& passenger);
  bool StartRayHit() const;
  bool Moved(eng::GameObject* passenger);

  eng::Rect bounds;
  int fromWaypointIndex = 0;
  float percentBetweenWaypoints = 0;
  double nextMoveTime = 0;
  bool destroyRequested_ = false;  // a destroyable platform's end is set
  Vec3 velocity;
  std::uint32_t playerMask = 0;
  std::vector<PassengerMovement> passengerMovement;
  std::vector<eng::GameObject*> movedPassengers;  // this frame's, reused
  std::unordered_map<eng::GameObject*, eng::Ref<Controller2D>> passengerDictionary;
};

}  // namespace game

namespace eng {

// A waypoint as level data writes it: [x, y] or [x, y, z].
template <>
struct FieldCodec<game::Vec3> {
  static bool Read(const Json& v, game::Vec3& out, LoadContext& ctx, std::string& err);
};

}  // namespace eng
