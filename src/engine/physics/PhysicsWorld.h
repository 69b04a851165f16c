#pragma once
// The physics world: rigid bodies, colliders, solid contacts, triggers and queries on Box2D,
// with the semantics a 2-D platformer expects on top (docs/physics.md lists them).
//
// This layer knows nothing of game objects. Every body and collider carries a userData number
// that the owner uses to map an event or a query hit back to its own objects. Units are metres
// (one game unit), angles are radians, the world is stepped at a fixed 0.02 s by its caller.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/core/Math.h"

namespace eng {

// A handle to a body. Generation 0 never names a live body, so a default handle is invalid and
// a destroyed body's handle stays detectably stale even after its slot is reused.
struct BodyId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  std::uint64_t userData = 0;

  bool operator==(const BodyId& o) const { return index == o.index && generation == o.generation; }
};

struct ColliderId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  std::uint64_t userData = 0;

  bool operator==(const ColliderId& o) const {
    return index == o.index && generation == o.generation;
  }
};

enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };

// Box2D only knows fixed rotation; the position freezes are enforced after every step.
enum Constraints : std::uint8_t {
  kConstraintsNone = 0,
  kFreezePositionX = 1,
  kFreezePositionY = 2,
  kFreezeRotation = 4,
  kFreezePosition = kFreezePositionX | kFreezePositionY,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};
constexpr Constraints operator|(Constraints a, Constraints b) {
  return static_cast<Constraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

struct BodyDef {
  BodyType type = BodyType::Static;
  Vec2 position;
  float angle = 0;  // radians
  float gravityScale = 1;
  float mass = 1;  // level data; never derived from collider size
  Constraints constraints = kConstraintsNone;
  Vec2 velocity;
  // True for a body the level data declares. The implicit static body behind a collider-only
  // object sets this false: two such bodies never exchange trigger events.
  bool hasRigidbody = true;
  std::uint64_t userData = 0;
};

enum class ShapeType : std::uint8_t { Box, Circle, Polygon };

constexpr int kMaxPolygonPoints = 8;
constexpr int kLayerCount = 32;
constexpr std::uint32_t kAllLayers = 0xffffffffu;

struct ColliderDef {
  ShapeType shape = ShapeType::Box;
  Vec2 offset;          // Box and Circle: centre relative to the body
  Vec2 size{1, 1};      // Box: full width and height
  float radius = 0.5f;  // Circle
  // Polygon: a convex outline relative to the body, either winding, 3..8 points.
  std::array<Vec2, kMaxPolygonPoints> points{};
  int pointCount = 0;
  bool isTrigger = false;
  bool enabled = true;
  int layer = 0;       // 0..31
  float friction = 0;  // a platformer's walls and floors do not grip by default
  float restitution = 0;
  std::uint64_t userData = 0;
};

struct RaycastHit {
  ColliderId collider;
  BodyId body;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  float fraction = 0;  // distance / the ray's (clamped) length
};

enum class ContactPhase : std::uint8_t { Begin, End };

// A solid contact starting or ending. The normal points from a to b; points are where the two
// surfaces meet (none for End events).
struct ContactEvent {
  ContactPhase phase = ContactPhase::Begin;
  ColliderId a;
  ColliderId b;
  BodyId bodyA;
  BodyId bodyB;
  Vec2 normal;
  std::array<Vec2, 2> points{};
  int pointCount = 0;
};

enum class TriggerPhase : std::uint8_t { Enter, Stay, Exit };

// One overlapping pair of which at least one collider is a trigger. Enter comes on the first
// step of an overlap, Stay on every later step while it lasts, Exit on the first step after.
// The event is for both sides; a is the collider with the lower index.
struct TriggerEvent {
  TriggerPhase phase = TriggerPhase::Enter;
  ColliderId a;
  ColliderId b;
  BodyId bodyA;
  BodyId bodyB;
};

class PhysicsWorld {
 public:
  static constexpr float kDefaultStep = 0.02f;
  // Rays asked to go "forever" stop here: farther than any level reaches.
  static constexpr float kMaxRayDistance = 10000.0f;

  explicit PhysicsWorld(Vec2 gravity = {0, -9.81f});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void SetGravity(Vec2 gravity);
  Vec2 Gravity() const;

  // Advances the world by dt (the caller's fixed step), then runs the trigger pass. Contact and
  // trigger events of this step are readable afterwards until the next Step.
  void Step(float dt = kDefaultStep);
  // Contacts that began or ended during the last Step, preceded by the ones ended between the
  // previous step and it (a collider destroyed, a body type changed).
  std::span<const ContactEvent> ContactEvents() const;
  std::span<const TriggerEvent> TriggerEvents() const;

  // A scene is about to be built. With no body left, the world starts again as new (Box2D's
  // world, its trees and every slot list), so the scene plays the same whatever was played
  // before it: events of one step come in an order that follows slot and proxy numbers. Gravity,
  // the layer matrix and handle generations are kept, so an old handle stays stale. With bodies
  // left (persistent objects) it only puts the free slots back in ascending order; returns
  // whether the world started again.
  bool Restart();

  // --- Bodies ---
  BodyId CreateBody(const BodyDef& def);
  void DestroyBody(BodyId body);  // also destroys its colliders
  bool IsValid(BodyId body) const;
  int BodyCount() const;

  void SetTransform(BodyId body, Vec2 position, float angle);
  void SetPosition(BodyId body, Vec2 position);
  Vec2 Position(BodyId body) const;
  float Angle(BodyId body) const;
  void SetVelocity(BodyId body, Vec2 velocity);
  Vec2 Velocity(BodyId body) const;
  void SetAngularVelocity(BodyId body, float radiansPerSecond);
  float AngularVelocity(BodyId body) const;
  void SetType(BodyId body, BodyType type);
  BodyType Type(BodyId body) const;
  void SetGravityScale(BodyId body, float scale);
  float GravityScale(BodyId body) const;
  void SetMass(BodyId body, float mass);  // clamped to at least 0.0001
  float Mass(BodyId body) const;
  void SetConstraints(BodyId body, Constraints constraints);
  Constraints GetConstraints(BodyId body) const;
  bool HasRigidbody(BodyId body) const;
  // Force mode: F acts during the next step only, so velocity changes by F·dt/m.
  void AddForce(BodyId body, Vec2 force);
  // A disabled body is out of the simulation: it neither moves nor touches anything, and keeps
  // its position and velocity for when it is enabled again.
  void SetBodyEnabled(BodyId body, bool enabled);
  bool IsBodyEnabled(BodyId body) const;

  // --- Colliders ---
  // Returns an invalid id and fills error (when given) for a shape that cannot be built.
  ColliderId CreateCollider(BodyId body, const ColliderDef& def, std::string* error = nullptr);
  void DestroyCollider(ColliderId collider);
  bool IsValid(ColliderId collider) const;
  // Checks a definition without building it: empty when fine, else what is wrong.
  static std::string Validate(const ColliderDef& def);

  BodyId BodyOf(ColliderId collider) const;
  // The current definition (shape, offset, size, flags) as last set.
  std::optional<ColliderDef> Def(ColliderId collider) const;
  void SetEnabled(ColliderId collider, bool enabled);
  bool IsEnabled(ColliderId collider) const;
  void SetTrigger(ColliderId collider, bool isTrigger);
  bool IsTrigger(ColliderId collider) const;
  void SetLayer(ColliderId collider, int layer);
  int Layer(ColliderId collider) const;
  void SetFriction(ColliderId collider, float friction);
  // Reshape in place (an object's scale changed); existing contacts carry on. SetBox applies to
  // box colliders and SetCircle to circles; other shapes are left as they are.
  void SetBox(ColliderId collider, Vec2 offset, Vec2 size);
  void SetCircle(ColliderId collider, Vec2 offset, float radius);
  // World axis-aligned bounds from the body's current transform, also while disabled.
  Rect Bounds(ColliderId collider) const;

  // --- Filtering ---
  // The layer collision matrix, symmetric; by default every layer collides with every layer.
  // It decides solid contacts and trigger events alike.
  void SetLayersCollide(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;
  // Idempotent and cheap when nothing changes, so it may be called every frame.
  void IgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
  bool IsIgnoring(ColliderId a, ColliderId b) const;

  // --- Queries (they allocate nothing) ---
  // Closest enabled collider on a layer in the mask along the ray, triggers included. A ray
  // that starts inside such a collider hits it at distance 0 with point = origin and
  // normal = -direction. distance may be +infinity. A zero direction, or a distance of 0,
  // is a test of the origin point alone (and then the normal is zero).
  std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, float distance,
                                    std::uint32_t layerMask = kAllLayers) const;
  // Any enabled collider on a layer in the mask that overlaps the circle, triggers included.
  std::optional<ColliderId> OverlapCircle(Vec2 center, float radius,
                                          std::uint32_t layerMask = kAllLayers) const;
  // Writes up to out.size() overlapping colliders and returns how many it wrote.
  int OverlapCircleAll(Vec2 center, float radius, std::uint32_t layerMask,
                       std::span<ColliderId> out) const;
  // How many colliders overlap the circle, with no buffer to fill.
  int OverlapCircleCount(Vec2 center, float radius, std::uint32_t layerMask = kAllLayers) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
