#include "game/world/MovingPlatform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "game/core/PlayerController.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"

namespace eng {

bool FieldCodec<game::Vec3>::Read(const Json& v, game::Vec3& out, LoadContext& ctx,
                                  std::string& err) {
  // A point without z gets 0: [1, 2] reads as (1, 2, 0). Arrays of other lengths fall through to
  // the error.
  out = {};
  if (v.is_array() && (v.size() == 2 || v.size() == 3))
    return FieldCodec<float>::Read(v[0], out.x, ctx, err) &&
           FieldCodec<float>::Read(v[1], out.y, ctx, err) &&
           (v.size() == 2 || FieldCodec<float>::Read(v[2], out.z, ctx, err));
  if (v.is_object() && v.contains("x") && v.contains("y"))
    return FieldCodec<float>::Read(v["x"], out.x, ctx, err) &&
           FieldCodec<float>::Read(v["y"], out.y, ctx, err) &&
           (!v.contains("z") || FieldCodec<float>::Read(v["z"], out.z, ctx, err));
  err = "expected a point [x, y] or {x, y}";
  return false;
}

}  // namespace eng

namespace game {

namespace {
constexpr float kSkin = RaycastController::skinWidth;

float Distance(Vec3 a, Vec3 b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  t = eng::Clamp01(t);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
}  // namespace

void MovingPlatform::Fields(eng::FieldTable<MovingPlatform>& t) {
  RaycastFields(t);
  t.Field("passengerMask", &MovingPlatform::passengerMask);
  t.Field("localWaypoints", &MovingPlatform::localWaypoints);
  t.Field("speed", &MovingPlatform::speed);
  t.Field("cyclic", &MovingPlatform::cyclic);
  t.Field("destroyable", &MovingPlatform::destroyable);
  t.Field("onTouchMovement", &MovingPlatform::onTouchMovement);
  t.Field("oneWayPlatform", &MovingPlatform::oneWayPlatform);
  t.Field("bonusPlatform", &MovingPlatform::bonusPlatform);
  t.Field("waitTime", &MovingPlatform::waitTime);
  t.Field("destroyTime", &MovingPlatform::destroyTime);
  t.Field("easeAmount", &MovingPlatform::easeAmount);
  t.Field("customizableRay", &MovingPlatform::customizableRay);
  t.Field("customRayPosition", &MovingPlatform::customRayPosition);
  t.Field("customRayLength", &MovingPlatform::customRayLength);
}

void MovingPlatform::Start() {
  RaycastController::Start();
  easeAmount = eng::LimitLevelData(*this, "easeAmount", easeAmount, 0.0f, kMaxEase);
  if (collider) bounds = collider->bounds();
  const eng::Vec2 at = gameObject().position();
  globalWaypoints.resize(localWaypoints.size());
  for (std::size_t i = 0; i < localWaypoints.size(); ++i)
    globalWaypoints[i] = localWaypoints[i] + Vec3(at);
  canMove = !onTouchMovement;
  playerMask = gameObject().world().GetMask({layers::kPlayer});
  passengerMovement.reserve(4);
  movedPassengers.reserve(4);
  if (localWaypoints.empty())
    eng::LogLevelDataError("platform \"" + gameObject().name() +
                           "\": MovingPlatform has no waypoints; it stays where it is");
}

void MovingPlatform::Update() {
  if (oneWayPlatform) ForceRays();
  if (bonusPlatform && Run().flags.enableBonusStage) gameObject().world().Destroy(&gameObject());
  UpdateRaycastOrigins();
  if (canMove) {
    velocity = CalculatePlatformMovement();
    // The first moving frame sets the time; asking again every frame would change nothing but
    // pile up requests.
    if (destroyable && !destroyRequested_) {
      gameObject().world().Destroy(&gameObject(), destroyTime);
      destroyRequested_ = true;
    }
  } else if (StartRayHit()) {
    canMove = true;
  }
  CalculatePassengerMovement(velocity);
  MovePassengers(true);
  gameObject().setPosition(gameObject().position() + velocity.xy());
  MovePassengers(false);
}

bool MovingPlatform::StartRayHit() const {
  const eng::Vec2 at = gameObject().position();
  // The custom ray starts at an offset from the platform's position; the default one runs along
  // the top edge. bounds dates from Start, which fits because this is asked only while the
  // platform still waits.
  if (customizableRay)
    return bool(eng::Physics2D::Raycast({at.x + customRayPosition.x, at.y + customRayPosition.y},
                                        {1, 0}, customRayLength, playerMask));
  return bool(eng::Physics2D::Raycast({bounds.min.x, bounds.max.y + kRayLift}, {1, 0},
                                      bounds.Size().x, playerMask));
}

// Leaves 0 rays unless the player's lower edge is at or above the platform's current top. With 0
// rays both vertical loops in CalculatePassengerMovement do nothing, so a player jumping up from
// below is not carried; the side rays still work.
void MovingPlatform::ForceRays() {
  if (!collider) return;
  const eng::Rect now = collider->bounds();
  const eng::Vec2 origin{now.min.x, gameObject().position().y + now.Size().y / 2 + kRayLift};
  auto hit = eng::Physics2D::Raycast(origin, {1, 0}, bounds.Size().x, playerMask);
  // The spacing stays the one computed on start from the level data's count.
  verticalRayCount = hit && hit.collider->bounds().min.y >= now.max.y ? kOneWayRays : 0;
}

float MovingPlatform::Ease(float x) const {
  // 0 is the straight line; below it the curve would divide infinities.
  const float a = std::max(easeAmount, 0.0f) + 1;
  const float p = std::pow(x, a);
  const float q = std::pow(1 - x, a);
  if (p + q > 0) return p / (p + q);
  // Both powers underflowed (a steep curve near the middle): the same curve, as a ratio.
  if (!(x > 0)) return 0;
  return 1 / (1 + std::pow((1 - x) / x, a));
}

Vec3 MovingPlatform::CalculatePlatformMovement() {
  const float dt = eng::Time::deltaTime();
  const int n = int(globalWaypoints.size());
  // Nothing to travel, no speed, or the game is paused: it stands still.
  if (n < 2 || !(speed > 0) || !(dt > 0)) return {};
  if (eng::Time::time() < nextMoveTime) return {};
  // On a cyclic path the index may have reached n; this wraps it to 0 after the leg from the last
  // point back to the first.
  fromWaypointIndex %= n;
  const int to = (fromWaypointIndex + 1) % n;
  const Vec3 from = globalWaypoints[fromWaypointIndex];
  const float d = Distance(from, globalWaypoints[to]);
  // A waypoint repeated is reached at once.
  percentBetweenWaypoints = d > 1e-6f ? percentBetweenWaypoints + dt * speed / d : 1;
  // Overshoot is cut off, so a leg ends on its waypoint. Speed 2 over a leg of 4 with dt 0.02 adds
  // 0.01 a frame.
  percentBetweenWaypoints = eng::Clamp01(percentBetweenWaypoints);
  const Vec3 p = Lerp(from, globalWaypoints[to], Ease(percentBetweenWaypoints));
  if (percentBetweenWaypoints >= 1) {
    percentBetweenWaypoints = 0;
    fromWaypointIndex += 1;
    // The way back is made by reversing the list: with 3 points the index reaches 2 after two
    // legs, returns to 0, and the old last point becomes the start.
    if (!cyclic && fromWaypointIndex >= n - 1) {
      fromWaypointIndex = 0;
      std::reverse(globalWaypoints.begin(), globalWaypoints.end());
    }
    nextMoveTime = eng::Time::time() + waitTime;
  }
  return p - Vec3(gameObject().position());
}

// Also records the passenger, so the first ray to hit it decides its move and later rays that hit
// it add nothing.
bool MovingPlatform::Moved(eng::GameObject* passenger) {
  if (std::find(movedPassengers.begin(), movedPassengers.end(), passenger) != movedPassengers.end())
    return true;
  movedPassengers.push_back(passenger);
  return false;
}

void MovingPlatform::CalculatePassengerMovement(Vec3 v) {
  movedPassengers.clear();
  passengerMovement.clear();
  if (!collider) return;
  const float dirX = eng::Sign(v.x);
  const float dirY = eng::Sign(v.y);
  const std::uint32_t mask = passengerMask.value;
  const RaycastOrigins& o = raycastOrigins;

  // Moving up or down: whoever is in the way above or below.
  if (v.y != 0) {
    const float rayLength = std::fabs(v.y) + kSkin;
    for (int i = 0; i < verticalRayCount; ++i) {
      eng::Vec2 origin = dirY == -1 ? o.bottomLeft : o.topLeft;
      origin.x += verticalRaySpacing * float(i);
      auto hit = eng::Physics2D::Raycast(origin, {0, dirY}, rayLength, mask);
      if (!hit || Moved(hit.gameObject())) continue;
      const float pushX = dirY == 1 ? v.x : 0;
      const float pushY = v.y - (hit.distance - kSkin) * dirY;
      passengerMovement.emplace_back(hit.gameObject(), Vec3{pushX, pushY, 0}, dirY == 1, true);
      passengerMovement.back().pushAxis = 1;
    }
  }
  // Moving sideways: whoever is in the way at the side.
  if (v.x != 0) {
    const float rayLength = std::fabs(v.x) + kSkin;
    for (int i = 0; i < horizontalRayCount; ++i) {
      eng::Vec2 origin = dirX == -1 ? o.bottomLeft : o.bottomRight;
      origin.y += horizontalRaySpacing * float(i);
      auto hit = eng::Physics2D::Raycast(origin, {dirX, 0}, rayLength, mask);
      if (!hit || Moved(hit.gameObject())) continue;
      const float pushX = v.x - (hit.distance - kSkin) * dirX;
      passengerMovement.emplace_back(hit.gameObject(), Vec3{pushX, -kSkin, 0}, false, true);
      passengerMovement.back().pushAxis = 0;
    }
  }
  // Moving down or purely sideways: whoever rides on top goes along, after the platform.
  if (dirY == -1 || (v.y == 0 && v.x != 0)) {
    const float rayLength = kSkin * 2;
    for (int i = 0; i < verticalRayCount; ++i) {
      eng::Vec2 origin = o.topLeft;
      origin.x += verticalRaySpacing * float(i);
      auto hit = eng::Physics2D::Raycast(origin, {0, 1}, rayLength, mask);
      if (!hit || Moved(hit.gameObject())) continue;
      passengerMovement.emplace_back(hit.gameObject(), Vec3{v.x, v.y, 0}, true, false);
    }
  }
}

void MovingPlatform::MovePassengers(bool beforeMovePlatform) {
  for (const PassengerMovement& p : passengerMovement) {
    auto [entry, added] = passengerDictionary.try_emplace(p.transform);
    // A destroyed passenger's slot may be taken by a new object at the same address.
    if (added || !entry->second) entry->second = eng::MakeRef(p.transform->Get<Controller2D>());
    if (p.moveBeforePlatform != beforeMovePlatform || !entry->second) continue;
    Controller2D& passenger = *entry->second;
    const eng::Vec2 from = passenger.gameObject().position();
    passenger.Move(p.velocity, p.standingOnPlatform);
    if (p.pushAxis < 0) continue;
    // Up a slope a sideways shove comes out shorter (the climb keeps the distance along the
    // slope): shove again with what is left, or the platform would catch up with the passenger.
    const float asked = p.pushAxis == 0 ? p.velocity.x : p.velocity.y;
    auto got = [&] {
      const eng::Vec2 moved = passenger.gameObject().position() - from;
      return p.pushAxis == 0 ? moved.x : moved.y;
    };
    auto held = [&] {
      const CollisionInfo& met = passenger.collisions;
      return p.pushAxis == 0 ? (asked > 0 ? met.right : met.left)
                             : (asked > 0 ? met.above : met.below);
    };
    for (int again = 0; again < kShoveAgain && p.pushAxis == 0 && !held() &&
                        std::fabs(asked) - std::fabs(got()) > kSqueezeSlack;
         ++again)
      passenger.Move({asked - got(), -kSkin, 0});
    // Solid ground held the passenger back from where the platform's edge will be: the platform
    // would move into it and, on its way back, carry it through the ground.
    if (held() && std::fabs(asked) - std::fabs(got()) > kSqueezeSlack) Squeezed(p, passenger);
  }
}

void MovingPlatform::Squeezed(const PassengerMovement& p, Controller2D& passenger) {
  const eng::Collider* body = passenger.gameObject().Get<eng::BoxCollider>();
  if (p.pushAxis == 1 && collider && body) {
    // Caught by the platform's very edge: slip out sideways to the nearer side, if the way is
    // clear, rather than die of a graze.
    const eng::Rect platform = collider->bounds();
    const eng::Rect hero = body->bounds();
    const float outLeft = hero.max.x - platform.min.x;
    const float outRight = platform.max.x - hero.min.x;
    const float out = std::min(outLeft, outRight);
    if (out > 0 && out <= hero.Size().x / 2) {
      const float step = (out + kSkin) * (outLeft < outRight ? -1.0f : 1.0f);
      const float x = passenger.gameObject().position().x;
      passenger.Move({step, 0, 0});
      if (std::fabs(passenger.gameObject().position().x - x - step) <= kSqueezeSlack) return;
    }
  }
  if (auto* player = passenger.gameObject().Get<PlayerController>()) player->Crush();
}

}  // namespace game
