#include "engine/physics/PhysicsWorld.h"

#include <box2d/b2_distance.h>
#include <box2d/b2_timer.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>
#include <vector>

// Box2D times each phase of every step (two dozen clock reads a step, a tenth of a headless
// level) only to fill b2World::GetProfile, which the game never reads. These take the place of
// the library's timer: defined here, next to the world that steps, they are the ones linked,
// whether Box2D is a shared library (the executable's symbols come first) or a static one (its
// timer object is then never pulled in). The profile reads zero.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
  return 0;
}

namespace eng {

namespace {

constexpr float kMinBoxSize = 0.001f;  // keeps a zero-size box a real polygon with an area
constexpr float kMinRadius = 0.0005f;
constexpr float kMinMass = 0.0001f;
constexpr float kTouchSlop = 0.0001f;  // shapes this close count as overlapping
// Rays up to this long are cast in one walk of the tree over the segment's box; a longer one
// (a level-wide box) goes through Box2D's own ray cast.
constexpr float kOneWalkRay = 12;
constexpr float kPreciseRay = 2;        // hits farther than this are measured again up close
constexpr float kMinPointGap = 0.005f;  // Box2D welds polygon points closer than this
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

b2Vec2 ToB2(Vec2 v) {
  return {v.x, v.y};
}
Vec2 FromB2(const b2Vec2& v) {
  return {v.x, v.y};
}
bool Finite(float f) {
  return std::isfinite(f);
}
bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

b2BodyType ToB2(BodyType type) {
  switch (type) {
    case BodyType::Static:
      return b2_staticBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Dynamic:
      return b2_dynamicBody;
  }
  return b2_staticBody;
}

BodyType FromB2(b2BodyType type) {
  switch (type) {
    case b2_staticBody:
      return BodyType::Static;
    case b2_kinematicBody:
      return BodyType::Kinematic;
    case b2_dynamicBody:
      return BodyType::Dynamic;
  }
  return BodyType::Static;
}

float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Exact overlap of two convex shapes: GJK on the cores, then the circles' real radii. Box2D's
// own b2TestOverlap adds the polygon skin (0.01 per side), which would report boxes 0.02 apart.
bool ShapesOverlap(const b2Shape& a, const b2Transform& xa, const b2Shape& b,
                   const b2Transform& xb) {
  b2DistanceInput input;
  input.proxyA.Set(&a, 0);
  input.proxyB.Set(&b, 0);
  input.transformA = xa;
  input.transformB = xb;
  input.useRadii = false;
  b2SimplexCache cache;
  cache.count = 0;
  b2DistanceOutput output;
  b2Distance(&output, &cache, &input);
  float ra = a.GetType() == b2Shape::e_circle ? a.m_radius : 0.0f;
  float rb = b.GetType() == b2Shape::e_circle ? b.m_radius : 0.0f;
  return output.distance - ra - rb < kTouchSlop;
}

// The tight world box of a shape (Box2D's ComputeAABB adds the polygon skin).
b2AABB TightAABB(const b2Shape& shape, const b2Transform& xf) {
  b2AABB box;
  if (shape.GetType() == b2Shape::e_circle) {
    const auto& circle = static_cast<const b2CircleShape&>(shape);
    b2Vec2 c = b2Mul(xf, circle.m_p);
    b2Vec2 r(circle.m_radius, circle.m_radius);
    box.lowerBound = c - r;
    box.upperBound = c + r;
    return box;
  }
  const auto& poly = static_cast<const b2PolygonShape&>(shape);
  b2Vec2 lo = b2Mul(xf, poly.m_vertices[0]);
  b2Vec2 hi = lo;
  for (int i = 1; i < poly.m_count; ++i) {
    b2Vec2 v = b2Mul(xf, poly.m_vertices[i]);
    lo = b2Min(lo, v);
    hi = b2Max(hi, v);
  }
  box.lowerBound = lo;
  box.upperBound = hi;
  return box;
}

// Adapts a callable to Box2D's query callback without allocating.
template <class F>
struct QueryFn final : b2QueryCallback {
  explicit QueryFn(F f) : fn(f) {}
  bool ReportFixture(b2Fixture* fixture) override { return fn(fixture); }
  F fn;
};

template <class F>
void Query(const b2World& world, const b2AABB& box, F fn) {
  QueryFn<F> callback(fn);
  world.QueryAABB(&callback, box);
}

struct TriggerPair {
  ColliderId a;
  ColliderId b;
  BodyId bodyA;
  BodyId bodyB;
};

bool PairLess(const TriggerPair& x, const TriggerPair& y) {
  if (x.a.index != y.a.index) return x.a.index < y.a.index;
  if (x.a.generation != y.a.generation) return x.a.generation < y.a.generation;
  if (x.b.index != y.b.index) return x.b.index < y.b.index;
  return x.b.generation < y.b.generation;
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

b2Transform Identity() {
  b2Transform xf;
  xf.SetIdentity();
  return xf;
}

std::uint32_t NextGeneration(std::uint32_t g) {
  return g + 1 == 0 ? 1 : g + 1;
}

}  // namespace

struct BodySlot {
  b2Body* body = nullptr;
  std::uint32_t generation = 0;
  std::uint64_t userData = 0;
  float mass = 1;
  Constraints constraints = kConstraintsNone;
  bool hasRigidbody = true;
  bool moving = false;  // listed in movingBodies
  b2Vec2 preStepPosition{0, 0};
  b2Transform lastTransform;  // where the trigger pass last saw a moving body
  // Box2D walks every body on every step, so the implicit static body of an item or a zone
  // (no Rigidbody, only triggers) is not made in Box2D while nothing needs it: its fixtures sit,
  // in world space, on one shared static body, and `body` points at that. It becomes a body of
  // its own (Promote) when it is moved, reshaped, given a solid collider or another type. Moved
  // before the world has stepped with it (a copy put in its place as it is made), it stays
  // anchored, at the new place.
  bool anchored = false;
  std::uint64_t anchoredAtStep = 0;
  b2Vec2 anchorPosition{0, 0};
  float anchorAngle = 0;
  float anchorGravityScale = 1;
  std::vector<std::uint32_t> anchoredColliders;
};

struct ColliderSlot {
  b2Fixture* fixture = nullptr;
  std::uint32_t generation = 0;
  std::uint32_t body = 0;
  int ignoreCount = 0;             // how many ignored pairs name this collider
  bool triggerDirty = false;       // listed in dirtyColliders: its overlaps are looked up again
  std::int32_t triggerProxy = -1;  // in Impl::triggers while the collider is a trigger
  ColliderDef def;
};

struct PhysicsWorld::Impl final : b2ContactFilter, b2ContactListener {
  b2World world;
  b2Body* anchor = nullptr;  // the shared static body of anchored slots, at the origin
  int anchoredBodies = 0;
  std::vector<BodySlot> bodies;
  std::vector<std::uint32_t> freeBodies;
  std::vector<ColliderSlot> colliders;
  std::vector<std::uint32_t> freeColliders;
  std::array<std::uint32_t, kLayerCount> layerMasks;
  // The colliders of each layer, so a query for a thinly peopled layer (the player's) looks at
  // its few colliders instead of walking the level's tree of tiles.
  std::array<std::vector<std::uint32_t>, kLayerCount> layerMembers;
  std::vector<std::uint64_t> ignored;  // sorted pair keys of collider indices

  std::vector<ContactEvent> contacts;
  std::size_t contactsPublished = 0;
  std::vector<TriggerPair> pairs;      // overlapping now
  std::vector<TriggerPair> lastPairs;  // overlapping after the previous step
  std::vector<TriggerPair> merged;     // scratch for merging kept and new pairs, kept for its room
  std::vector<TriggerEvent> triggerEvents;
  // The trigger pass looks up only colliders that changed or moved since the last one; every
  // other overlap stays as it was. Static colliders thus cost nothing after their first step.
  std::vector<std::uint32_t> dirtyColliders;
  // The triggers alone, so a moving solid collider looks only among them.
  b2DynamicTree triggers;
  std::size_t triggerCount = 0;
  // Kinematic and dynamic bodies: the only ones Box2D moves, and the only ones constraints hold.
  std::vector<std::uint32_t> movingBodies;
  std::uint64_t steps = 0;

  explicit Impl(Vec2 gravity) : world(ToB2(gravity)) {
    layerMasks.fill(kAllLayers);
    world.SetContactFilter(this);
    world.SetContactListener(this);
    // Sleeping bodies miss colliders moved through their transform; a level is small enough
    // to keep every body awake.
    world.SetAllowSleeping(false);
    b2BodyDef anchorDef;
    anchorDef.userData.pointer = UINTPTR_MAX;
    anchor = world.CreateBody(&anchorDef);
    contacts.reserve(256);
    pairs.reserve(256);
    lastPairs.reserve(256);
    merged.reserve(256);
    triggerEvents.reserve(256);
    dirtyColliders.reserve(256);
    movingBodies.reserve(256);
  }

  // --- What the trigger pass must look at again ---
  void MarkDirty(std::uint32_t collider) {
    ColliderSlot& slot = colliders[collider];
    if (slot.triggerDirty) return;
    slot.triggerDirty = true;
    dirtyColliders.push_back(collider);
  }
  void MarkBodyDirty(const BodySlot& slot) {
    if (slot.anchored) {
      for (std::uint32_t c : slot.anchoredColliders)
        MarkDirty(c);
      return;
    }
    for (b2Fixture* f = slot.body->GetFixtureList(); f; f = f->GetNext())
      MarkDirty(IndexOf(f));
  }

  static b2Transform AnchoredTransform(const BodySlot& slot) {
    return b2Transform(slot.anchorPosition, b2Rot(slot.anchorAngle));
  }

  // Gives an anchored slot its own static Box2D body, with its fixtures moved onto it. Its
  // colliders are all triggers, which make no Box2D contacts, so nothing begins or ends.
  void Promote(std::uint32_t index) {
    BodySlot& slot = bodies[index];
    if (!slot.anchored) return;
    b2BodyDef bd;
    bd.type = b2_staticBody;
    bd.position = slot.anchorPosition;
    bd.angle = slot.anchorAngle;
    bd.gravityScale = slot.anchorGravityScale;
    bd.fixedRotation = (slot.constraints & kFreezeRotation) != 0;
    bd.userData.pointer = index;
    slot.body = world.CreateBody(&bd);
    slot.anchored = false;
    --anchoredBodies;
    for (std::uint32_t c : slot.anchoredColliders) {
      ColliderSlot& collider = colliders[c];
      anchor->DestroyFixture(collider.fixture);
      collider.fixture = MakeFixture(slot.body, c, collider.def, Identity());
      MarkDirty(c);
    }
    slot.anchoredColliders = {};
  }
  // Puts an anchored slot's fixtures where it now is, on the shared body.
  void MoveAnchored(BodySlot& slot, b2Vec2 position, float angle) {
    slot.anchorPosition = position;
    slot.anchorAngle = angle;
    for (std::uint32_t c : slot.anchoredColliders) {
      ColliderSlot& collider = colliders[c];
      anchor->DestroyFixture(collider.fixture);
      collider.fixture = MakeFixture(anchor, c, collider.def, AnchoredTransform(slot));
      MarkDirty(c);
    }
  }
  void MarkAllDirty() {
    for (std::uint32_t i = 0; i < colliders.size(); ++i)
      if (colliders[i].fixture) MarkDirty(i);
  }
  void TrackIfMoving(std::uint32_t index) {
    BodySlot& slot = bodies[index];
    if (slot.body->GetType() == b2_staticBody) return;
    slot.lastTransform = slot.body->GetTransform();
    if (slot.moving) return;
    slot.moving = true;
    movingBodies.push_back(index);
  }

  // --- Lookup ---
  BodySlot* Get(BodyId id) {
    if (id.index >= bodies.size()) return nullptr;
    BodySlot& slot = bodies[id.index];
    return slot.body && slot.generation == id.generation ? &slot : nullptr;
  }
  const BodySlot* Get(BodyId id) const { return const_cast<Impl*>(this)->Get(id); }
  ColliderSlot* Get(ColliderId id) {
    if (id.index >= colliders.size()) return nullptr;
    ColliderSlot& slot = colliders[id.index];
    return slot.fixture && slot.generation == id.generation ? &slot : nullptr;
  }
  const ColliderSlot* Get(ColliderId id) const { return const_cast<Impl*>(this)->Get(id); }

  static std::uint32_t IndexOf(b2Fixture* fixture) {
    return static_cast<std::uint32_t>(fixture->GetUserData().pointer);
  }
  ColliderId ColliderHandle(std::uint32_t index) const {
    const ColliderSlot& slot = colliders[index];
    return {index, slot.generation, slot.def.userData};
  }
  BodyId BodyHandle(std::uint32_t index) const {
    const BodySlot& slot = bodies[index];
    return {index, slot.generation, slot.userData};
  }

  bool LayersCollide(int a, int b) const { return (layerMasks[a] >> b) & 1u; }
  bool Ignored(std::uint32_t a, std::uint32_t b) const {
    if (colliders[a].ignoreCount == 0 || colliders[b].ignoreCount == 0) return false;
    return std::binary_search(ignored.begin(), ignored.end(), PairKey(a, b));
  }

  // --- Box2D callbacks: they only record; events are read after the step ---
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    std::uint32_t a = IndexOf(fa);
    std::uint32_t b = IndexOf(fb);
    const ColliderDef& da = colliders[a].def;
    const ColliderDef& db = colliders[b].def;
    if (!da.enabled || !db.enabled) return false;
    // Triggers never become Box2D contacts: the trigger pass covers every body pairing.
    if (da.isTrigger || db.isTrigger) return false;
    return LayersCollide(da.layer, db.layer) && !Ignored(a, b);
  }

  void Record(b2Contact* contact, ContactPhase phase) {
    std::uint32_t a = IndexOf(contact->GetFixtureA());
    std::uint32_t b = IndexOf(contact->GetFixtureB());
    ContactEvent event;
    event.phase = phase;
    event.a = ColliderHandle(a);
    event.b = ColliderHandle(b);
    event.bodyA = BodyHandle(colliders[a].body);
    event.bodyB = BodyHandle(colliders[b].body);
    if (phase == ContactPhase::Begin) {
      b2WorldManifold manifold;
      contact->GetWorldManifold(&manifold);
      event.normal = FromB2(manifold.normal);
      event.pointCount = contact->GetManifold()->pointCount;
      for (int i = 0; i < event.pointCount; ++i)
        event.points[i] = FromB2(manifold.points[i]);
    }
    contacts.push_back(event);
  }
  void BeginContact(b2Contact* contact) override { Record(contact, ContactPhase::Begin); }
  void EndContact(b2Contact* contact) override { Record(contact, ContactPhase::End); }

  // --- Shapes and mass ---
  // Builds the Box2D shape of a validated definition into one of the two holders, placed by
  // `xf` (identity for a body's own fixtures, the body's transform for an anchored one).
  static const b2Shape* BuildShape(const ColliderDef& def, const b2Transform& xf,
                                   b2PolygonShape& poly, b2CircleShape& circle) {
    switch (def.shape) {
      case ShapeType::Box: {
        float hx = std::max(std::fabs(def.size.x), kMinBoxSize) * 0.5f;
        float hy = std::max(std::fabs(def.size.y), kMinBoxSize) * 0.5f;
        poly.SetAsBox(hx, hy, b2Mul(xf, ToB2(def.offset)), xf.q.GetAngle());
        return &poly;
      }
      case ShapeType::Circle:
        circle.m_radius = std::max(std::fabs(def.radius), kMinRadius);
        circle.m_p = b2Mul(xf, ToB2(def.offset));
        return &circle;
      case ShapeType::Polygon: {
        std::array<b2Vec2, kMaxPolygonPoints> points;
        for (int i = 0; i < def.pointCount; ++i)
          points[i] = b2Mul(xf, ToB2(def.points[i]));
        poly.Set(points.data(), def.pointCount);
        return &poly;
      }
    }
    return &poly;
  }

  // The body's mass is level data; the colliders only give the centre and the spread of it.
  void ApplyMass(BodySlot& slot) {
    b2Body* body = slot.body;
    if (body->GetType() != b2_dynamicBody) return;
    float area = 0;
    b2Vec2 moment(0, 0);
    float inertia = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      const ColliderDef& def = colliders[IndexOf(f)].def;
      if (def.isTrigger || !def.enabled) continue;
      b2MassData md;
      f->GetShape()->ComputeMass(&md, 1.0f);
      area += md.mass;
      moment += md.mass * md.center;
      inertia += md.I;
    }
    b2MassData data;
    data.mass = slot.mass;
    if (area > b2_epsilon) {
      data.center = (1.0f / area) * moment;
      data.I = inertia * (slot.mass / area);
    } else {
      // No solid collider: spin like a unit box of the same mass.
      data.center.SetZero();
      data.I = slot.mass / 6.0f;
    }
    body->SetMassData(&data);
  }

  b2Fixture* MakeFixture(b2Body* body, std::uint32_t index, const ColliderDef& def,
                         const b2Transform& xf) {
    b2PolygonShape poly;
    b2CircleShape circle;
    b2FixtureDef fd;
    fd.shape = BuildShape(def, xf, poly, circle);
    fd.density = 0;  // mass is set explicitly in ApplyMass
    fd.friction = Finite(def.friction) ? std::max(def.friction, 0.0f) : 0.0f;
    fd.restitution = Finite(def.restitution) ? std::max(def.restitution, 0.0f) : 0.0f;
    fd.isSensor = def.isTrigger;
    fd.userData.pointer = index;
    return body->CreateFixture(&fd);
  }

  // --- Destruction ---
  void FreeCollider(std::uint32_t index) {
    ColliderSlot& slot = colliders[index];
    std::erase(layerMembers[static_cast<std::size_t>(slot.def.layer)], index);
    // Box2D reports the end of touching contacts through EndContact while the slot is alive.
    slot.fixture->GetBody()->DestroyFixture(slot.fixture);
    slot.fixture = nullptr;
    if (BodySlot& body = bodies[slot.body]; body.anchored)
      std::erase(body.anchoredColliders, index);
    if (slot.triggerProxy >= 0) {
      triggers.DestroyProxy(slot.triggerProxy);
      slot.triggerProxy = -1;
      --triggerCount;
    }
    if (slot.ignoreCount > 0) {
      auto names = [index](std::uint64_t key) {
        return static_cast<std::uint32_t>(key >> 32) == index ||
               static_cast<std::uint32_t>(key) == index;
      };
      for (std::uint64_t key : ignored) {
        if (!names(key)) continue;
        std::uint32_t a = static_cast<std::uint32_t>(key >> 32);
        std::uint32_t other = a == index ? static_cast<std::uint32_t>(key) : a;
        --colliders[other].ignoreCount;
      }
      std::erase_if(ignored, names);
      slot.ignoreCount = 0;
    }
    freeColliders.push_back(index);
  }

  // --- Trigger pass ---
  // Marks the colliders of every body that moved in the step (or was put somewhere by
  // SetTransform, which marks at once), and drops bodies that no longer move from the list.
  void FindMovedBodies() {
    for (std::size_t k = 0; k < movingBodies.size();) {
      BodySlot& slot = bodies[movingBodies[k]];
      if (!slot.body || slot.body->GetType() == b2_staticBody) {
        slot.moving = false;
        movingBodies[k] = movingBodies.back();
        movingBodies.pop_back();
        continue;
      }
      const b2Transform& xf = slot.body->GetTransform();
      const b2Transform& was = slot.lastTransform;
      if (xf.p.x != was.p.x || xf.p.y != was.p.y || xf.q.s != was.q.s || xf.q.c != was.q.c) {
        slot.lastTransform = xf;
        MarkBodyDirty(slot);
      }
      ++k;
    }
  }

  // Keeps a changed collider's place in the trigger tree: there while it is a trigger.
  void UpdateTriggerProxy(std::uint32_t index) {
    ColliderSlot& slot = colliders[index];
    if (!slot.fixture || !slot.def.isTrigger) {
      if (slot.triggerProxy >= 0) {
        triggers.DestroyProxy(slot.triggerProxy);
        --triggerCount;
      }
      slot.triggerProxy = -1;
      return;
    }
    b2AABB box = TightAABB(*slot.fixture->GetShape(), slot.fixture->GetBody()->GetTransform());
    if (slot.triggerProxy < 0) {
      slot.triggerProxy =
          triggers.CreateProxy(box, reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)));
      ++triggerCount;
    } else
      triggers.MoveProxy(slot.triggerProxy, box, b2Vec2(0, 0));
  }

  // Calls visit(index) for every trigger whose tree box meets `box`, until visit returns false.
  template <class F>
  void QueryTriggers(const b2AABB& box, F& visit) const {
    struct Callback {
      const b2DynamicTree& tree;
      F& fn;
      bool QueryCallback(std::int32_t proxy) {
        auto data = reinterpret_cast<std::uintptr_t>(tree.GetUserData(proxy));
        return fn(static_cast<std::uint32_t>(data));
      }
    } callback{triggers, visit};
    triggers.Query(&callback, box);
  }

  // Adds the pairs of collider i with what it overlaps now. `fromAllTriggers`: every trigger is
  // looked up this step, so a pair of two triggers is kept from the lower index; otherwise only
  // changed colliders are, and a pair of two changed ones is kept from the lower index.
  void FindOverlaps(std::uint32_t i, bool fromAllTriggers) {
    const ColliderSlot& self = colliders[i];
    if (!self.fixture || !self.def.enabled) return;
    const b2Shape& shape = *self.fixture->GetShape();
    const b2Transform& xf = self.fixture->GetBody()->GetTransform();
    bool selfHasBody = bodies[self.body].hasRigidbody;
    auto visit = [&](std::uint32_t j) {
      const ColliderSlot& other = colliders[j];
      if (j == i || other.body == self.body || !other.def.enabled) return true;
      if (!self.def.isTrigger && !other.def.isTrigger) return true;
      if (j < i && (fromAllTriggers ? other.def.isTrigger : other.triggerDirty)) return true;
      if (!selfHasBody && !bodies[other.body].hasRigidbody) return true;
      if (!LayersCollide(self.def.layer, other.def.layer) || Ignored(i, j)) return true;
      const b2Fixture& fixture = *other.fixture;
      if (!ShapesOverlap(shape, xf, *fixture.GetShape(), fixture.GetBody()->GetTransform()))
        return true;
      std::uint32_t lo = std::min(i, j);
      std::uint32_t hi = std::max(i, j);
      pairs.push_back({ColliderHandle(lo), ColliderHandle(hi), BodyHandle(colliders[lo].body),
                       BodyHandle(colliders[hi].body)});
      return true;
    };
    // A trigger may overlap anything; a solid collider only a trigger.
    if (self.def.isTrigger)
      Query(world, TightAABB(shape, xf), [&](b2Fixture* f) { return visit(IndexOf(f)); });
    else
      QueryTriggers(TightAABB(shape, xf), visit);
  }

  // This step's overlaps: last step's pairs of two unchanged colliders, and whatever the changed
  // ones overlap now. When more colliders changed than there are triggers (most of the scene
  // moves), looking up from every trigger is cheaper and gives the same pairs.
  void CollectTriggerPairs() {
    FindMovedBodies();
    for (std::uint32_t i : dirtyColliders)
      UpdateTriggerProxy(i);
    pairs.clear();
    if (!dirtyColliders.empty() && dirtyColliders.size() >= triggerCount) {
      for (std::uint32_t i = 0; i < colliders.size(); ++i)
        if (colliders[i].triggerProxy >= 0) FindOverlaps(i, true);
      std::sort(pairs.begin(), pairs.end(), PairLess);
    } else {
      for (const TriggerPair& pair : lastPairs) {
        const ColliderSlot* a = Get(pair.a);
        const ColliderSlot* b = Get(pair.b);
        if (a && b && !a->triggerDirty && !b->triggerDirty) pairs.push_back(pair);
      }
      const auto kept = static_cast<std::ptrdiff_t>(pairs.size());
      for (std::uint32_t i : dirtyColliders)
        FindOverlaps(i, false);
      std::sort(pairs.begin() + kept, pairs.end(), PairLess);
      // std::inplace_merge would take a fresh buffer from the heap every step.
      if (kept > 0 && pairs.begin() + kept != pairs.end()) {
        merged.clear();
        std::merge(pairs.begin(), pairs.begin() + kept, pairs.begin() + kept, pairs.end(),
                   std::back_inserter(merged), PairLess);
        pairs.swap(merged);
      }
    }
    for (std::uint32_t i : dirtyColliders)
      colliders[i].triggerDirty = false;
    dirtyColliders.clear();
  }

  void EmitTrigger(TriggerPhase phase, const TriggerPair& pair) {
    triggerEvents.push_back({phase, pair.a, pair.b, pair.bodyA, pair.bodyB});
  }

  // Compares this step's overlaps with the last step's. Pairs of a destroyed or disabled
  // collider are simply missing now, so they exit here.
  void RunTriggerPass() {
    CollectTriggerPairs();
    std::size_t p = 0;
    std::size_t q = 0;
    while (p < lastPairs.size() || q < pairs.size()) {
      if (q == pairs.size() || (p < lastPairs.size() && PairLess(lastPairs[p], pairs[q]))) {
        EmitTrigger(TriggerPhase::Exit, lastPairs[p++]);
      } else if (p == lastPairs.size() || PairLess(pairs[q], lastPairs[p])) {
        EmitTrigger(TriggerPhase::Enter, pairs[q++]);
      } else {
        EmitTrigger(TriggerPhase::Stay, pairs[q++]);
        ++p;
      }
    }
    std::swap(pairs, lastPairs);
  }

  // --- Constraints ---
  void BeforeStep() {
    for (std::uint32_t index : movingBodies) {
      BodySlot& slot = bodies[index];
      if (!slot.body || (slot.constraints & kFreezePosition) == 0) continue;
      slot.preStepPosition = slot.body->GetPosition();
      b2Vec2 v = slot.body->GetLinearVelocity();
      if (slot.constraints & kFreezePositionX) v.x = 0;
      if (slot.constraints & kFreezePositionY) v.y = 0;
      slot.body->SetLinearVelocity(v);
    }
  }

  void AfterStep() {
    for (std::uint32_t index : movingBodies) {
      BodySlot& slot = bodies[index];
      if (!slot.body || (slot.constraints & kFreezePosition) == 0) continue;
      b2Body* body = slot.body;
      b2Vec2 p = body->GetPosition();
      b2Vec2 v = body->GetLinearVelocity();
      if (slot.constraints & kFreezePositionX) {
        p.x = slot.preStepPosition.x;
        v.x = 0;
      }
      if (slot.constraints & kFreezePositionY) {
        p.y = slot.preStepPosition.y;
        v.y = 0;
      }
      if (p != body->GetPosition()) body->SetTransform(p, body->GetAngle());
      body->SetLinearVelocity(v);
    }
  }

  // --- Queries ---
  static bool InMask(const ColliderDef& def, std::uint32_t mask) {
    return def.enabled && ((mask >> def.layer) & 1u);
  }

  // The lowest-index enabled collider in the mask that contains the point, or -1.
  std::int64_t ColliderAt(b2Vec2 point, std::uint32_t mask) const {
    std::int64_t found = -1;
    b2AABB box;
    box.lowerBound = point - b2Vec2(kTouchSlop, kTouchSlop);
    box.upperBound = point + b2Vec2(kTouchSlop, kTouchSlop);
    Query(world, box, [&](b2Fixture* fixture) {
      std::uint32_t j = IndexOf(fixture);
      if (!InMask(colliders[j].def, mask) || !fixture->TestPoint(point)) return true;
      if (found < 0 || j < found) found = j;
      return true;
    });
    return found;
  }

  // Below this many colliders on the layers of a query's mask, the query tests them one by one.
  static constexpr std::size_t kFewColliders = 16;
  bool FewInMask(std::uint32_t mask) const {
    std::size_t n = 0;
    for (int layer = 0; layer < kLayerCount && n <= kFewColliders; ++layer)
      if ((mask >> layer) & 1u) n += layerMembers[static_cast<std::size_t>(layer)].size();
    return n <= kFewColliders;
  }
  // Calls visit(index) for every enabled collider in the mask that the tree would report (its
  // body enabled), in no particular order, until visit returns false.
  template <class F>
  void ForEachInMask(std::uint32_t mask, F visit) const {
    for (int layer = 0; layer < kLayerCount; ++layer) {
      if (((mask >> layer) & 1u) == 0) continue;
      for (std::uint32_t j : layerMembers[static_cast<std::size_t>(layer)]) {
        const ColliderSlot& slot = colliders[j];
        if (!slot.def.enabled || !slot.fixture->GetBody()->IsEnabled()) continue;
        if (!visit(j, slot.fixture)) return;
      }
    }
  }

  // Calls visit(index) for every enabled collider in the mask overlapping the circle, until
  // visit returns false. With `anyOrder`, the colliders may come in any order (a count);
  // otherwise in the order of the tree's walk.
  template <class F>
  void ForEachInCircle(Vec2 center, float radius, std::uint32_t mask, F visit,
                       bool anyOrder = false) const {
    if (!Finite(center) || !Finite(radius)) return;
    b2CircleShape circle;
    circle.m_radius = std::max(radius, 0.0f);
    circle.m_p = ToB2(center);
    b2Transform identity;
    identity.SetIdentity();
    auto overlaps = [&](b2Fixture* fixture) {
      return ShapesOverlap(circle, identity, *fixture->GetShape(),
                           fixture->GetBody()->GetTransform());
    };
    if (anyOrder && FewInMask(mask)) {
      const b2AABB box = TightAABB(circle, identity);
      ForEachInMask(mask, [&](std::uint32_t j, b2Fixture* fixture) {
        // The tree reports only colliders whose box meets the query's.
        if (!b2TestOverlap(fixture->GetAABB(0), box) || !overlaps(fixture)) return true;
        return visit(j);
      });
      return;
    }
    Query(world, TightAABB(circle, identity), [&](b2Fixture* fixture) {
      std::uint32_t j = IndexOf(fixture);
      if (!InMask(colliders[j].def, mask) || !overlaps(fixture)) return true;
      return visit(j);
    });
  }
};

namespace {

struct ClosestRay final : b2RayCastCallback {
  ClosestRay(const std::vector<ColliderSlot>& c, std::uint32_t m) : colliders(c), mask(m) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    auto index = static_cast<std::uint32_t>(fixture->GetUserData().pointer);
    const ColliderDef& def = colliders[index].def;
    if (!def.enabled || ((mask >> def.layer) & 1u) == 0) return -1;  // pass through
    if (!hit || fraction < bestFraction || (fraction == bestFraction && index < bestIndex)) {
      hit = fixture;
      bestIndex = index;
      bestFraction = fraction;
      bestPoint = point;
      bestNormal = normal;
    }
    return fraction;
  }
  const std::vector<ColliderSlot>& colliders;
  std::uint32_t mask;
  b2Fixture* hit = nullptr;
  std::uint32_t bestIndex = 0;
  float bestFraction = 1;
  b2Vec2 bestPoint{0, 0};
  b2Vec2 bestNormal{0, 0};
};

}  // namespace

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Vec2 gravity)
    : impl_(std::make_unique<Impl>(Finite(gravity) ? gravity : Vec2{0, -9.81f})) {}
PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::Restart() {
  Impl& w = *impl_;
  bool empty = std::none_of(w.bodies.begin(), w.bodies.end(),
                            [](const BodySlot& slot) { return slot.body != nullptr; });
  // Descending, so the next slots handed out are the lowest, in order, as in a new world.
  auto byIndex = [](std::vector<std::uint32_t>& list) {
    std::sort(list.begin(), list.end(), std::greater<>());
  };
  if (!empty) {
    byIndex(w.freeBodies);
    byIndex(w.freeColliders);
    return false;
  }
  auto fresh = std::make_unique<Impl>(FromB2(w.world.GetGravity()));
  fresh->layerMasks = w.layerMasks;
  fresh->bodies.resize(w.bodies.size());
  fresh->colliders.resize(w.colliders.size());
  for (std::size_t i = 0; i < w.bodies.size(); ++i)
    fresh->bodies[i].generation = w.bodies[i].generation;
  for (std::size_t i = 0; i < w.colliders.size(); ++i)
    fresh->colliders[i].generation = w.colliders[i].generation;
  for (auto i = static_cast<std::uint32_t>(w.bodies.size()); i-- > 0;)
    fresh->freeBodies.push_back(i);
  for (auto i = static_cast<std::uint32_t>(w.colliders.size()); i-- > 0;)
    fresh->freeColliders.push_back(i);
  impl_ = std::move(fresh);
  return true;
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
  if (Finite(gravity)) impl_->world.SetGravity(ToB2(gravity));
}
Vec2 PhysicsWorld::Gravity() const {
  return FromB2(impl_->world.GetGravity());
}

void PhysicsWorld::Step(float dt) {
  if (!Finite(dt) || dt <= 0) return;
  Impl& w = *impl_;
  // Events ended between steps were never published; they lead this step's list.
  w.contacts.erase(w.contacts.begin(),
                   w.contacts.begin() + static_cast<std::ptrdiff_t>(w.contactsPublished));
  w.triggerEvents.clear();
  w.BeforeStep();
  w.world.Step(dt, kVelocityIterations, kPositionIterations);
  ++w.steps;
  w.AfterStep();
  w.RunTriggerPass();
  w.contactsPublished = w.contacts.size();
}

std::span<const ContactEvent> PhysicsWorld::ContactEvents() const {
  return {impl_->contacts.data(), impl_->contactsPublished};
}
std::span<const TriggerEvent> PhysicsWorld::TriggerEvents() const {
  return impl_->triggerEvents;
}

// --- Bodies ---

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
  Impl& w = *impl_;
  std::uint32_t index;
  if (!w.freeBodies.empty()) {
    index = w.freeBodies.back();
    w.freeBodies.pop_back();
  } else {
    index = static_cast<std::uint32_t>(w.bodies.size());
    w.bodies.emplace_back();
  }
  b2BodyDef bd;
  bd.type = ToB2(def.type);
  bd.position = Finite(def.position) ? ToB2(def.position) : b2Vec2(0, 0);
  bd.angle = Finite(def.angle) ? def.angle : 0;
  bd.linearVelocity = Finite(def.velocity) ? ToB2(def.velocity) : b2Vec2(0, 0);
  bd.gravityScale = Finite(def.gravityScale) ? def.gravityScale : 1;
  bd.fixedRotation = (def.constraints & kFreezeRotation) != 0;
  bd.userData.pointer = index;
  BodySlot& slot = w.bodies[index];
  if (def.type == BodyType::Static && !def.hasRigidbody) {
    slot.body = w.anchor;
    slot.anchored = true;
    slot.anchorPosition = bd.position;
    slot.anchorAngle = bd.angle;
    slot.anchorGravityScale = bd.gravityScale;
    slot.anchoredAtStep = w.steps;
    ++w.anchoredBodies;
  } else {
    slot.body = w.world.CreateBody(&bd);
  }
  slot.generation = NextGeneration(slot.generation);
  slot.userData = def.userData;
  slot.mass = Finite(def.mass) ? std::max(def.mass, kMinMass) : 1.0f;
  slot.constraints = def.constraints;
  slot.hasRigidbody = def.hasRigidbody;
  w.ApplyMass(slot);
  w.TrackIfMoving(index);
  return w.BodyHandle(index);
}

void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& w = *impl_;
  BodySlot* slot = w.Get(id);
  if (!slot) return;
  if (slot->anchored) {
    while (!slot->anchoredColliders.empty())
      w.FreeCollider(slot->anchoredColliders.back());
    slot->anchored = false;
    --w.anchoredBodies;
  } else {
    while (b2Fixture* f = slot->body->GetFixtureList())
      w.FreeCollider(Impl::IndexOf(f));
    w.world.DestroyBody(slot->body);
  }
  slot->body = nullptr;
  w.freeBodies.push_back(id.index);
}

bool PhysicsWorld::IsValid(BodyId id) const {
  return impl_->Get(id) != nullptr;
}
int PhysicsWorld::BodyCount() const {
  return impl_->world.GetBodyCount() - 1 + impl_->anchoredBodies;
}

void PhysicsWorld::SetTransform(BodyId id, Vec2 position, float angle) {
  BodySlot* slot = impl_->Get(id);
  if (!slot || !Finite(position) || !Finite(angle)) return;
  if (slot->anchored) {
    if (slot->anchorPosition == ToB2(position) && slot->anchorAngle == angle) return;
    if (slot->anchoredAtStep == impl_->steps) {
      impl_->MoveAnchored(*slot, ToB2(position), angle);
      return;
    }
    impl_->Promote(id.index);
  }
  slot->body->SetTransform(ToB2(position), angle);
  impl_->MarkBodyDirty(*slot);
}
void PhysicsWorld::SetPosition(BodyId id, Vec2 position) {
  if (const BodySlot* slot = impl_->Get(id)) SetTransform(id, position, slot->body->GetAngle());
}
Vec2 PhysicsWorld::Position(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  if (!slot) return {};
  return FromB2(slot->anchored ? slot->anchorPosition : slot->body->GetPosition());
}
float PhysicsWorld::Angle(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  if (!slot) return 0;
  return slot->anchored ? slot->anchorAngle : slot->body->GetAngle();
}
void PhysicsWorld::SetVelocity(BodyId id, Vec2 velocity) {
  BodySlot* slot = impl_->Get(id);
  if (slot && Finite(velocity)) slot->body->SetLinearVelocity(ToB2(velocity));
}
Vec2 PhysicsWorld::Velocity(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  return slot ? FromB2(slot->body->GetLinearVelocity()) : Vec2{};
}
void PhysicsWorld::SetAngularVelocity(BodyId id, float radiansPerSecond) {
  BodySlot* slot = impl_->Get(id);
  if (!slot || !Finite(radiansPerSecond)) return;
  // Box2D's fixed rotation only blocks torques; a spin set by hand would still turn the body.
  if (slot->constraints & kFreezeRotation) radiansPerSecond = 0;
  slot->body->SetAngularVelocity(radiansPerSecond);
}
float PhysicsWorld::AngularVelocity(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  return slot ? slot->body->GetAngularVelocity() : 0;
}
void PhysicsWorld::SetType(BodyId id, BodyType type) {
  BodySlot* slot = impl_->Get(id);
  if (!slot || FromB2(slot->body->GetType()) == type) return;
  impl_->Promote(id.index);
  slot->body->SetType(ToB2(type));
  impl_->ApplyMass(*slot);
  impl_->TrackIfMoving(id.index);
  impl_->MarkBodyDirty(*slot);
}
void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
  BodySlot* slot = impl_->Get(id);
  // Anchored slots are collider-only statics: they never move, so there is nothing to stop.
  if (!slot || slot->anchored || slot->body->IsEnabled() == enabled) return;
  slot->body->SetEnabled(enabled);
  impl_->MarkBodyDirty(*slot);
}
bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  return slot && (slot->anchored || slot->body->IsEnabled());
}
BodyType PhysicsWorld::Type(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  return slot ? FromB2(slot->body->GetType()) : BodyType::Static;
}
void PhysicsWorld::SetGravityScale(BodyId id, float scale) {
  BodySlot* slot = impl_->Get(id);
  if (!slot || !Finite(scale)) return;
  if (slot->anchored)
    slot->anchorGravityScale = scale;
  else
    slot->body->SetGravityScale(scale);
}
float PhysicsWorld::GravityScale(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  if (!slot) return 1;
  return slot->anchored ? slot->anchorGravityScale : slot->body->GetGravityScale();
}
void PhysicsWorld::SetMass(BodyId id, float mass) {
  BodySlot* slot = impl_->Get(id);
  if (!slot || !Finite(mass)) return;
  slot->mass = std::max(mass, kMinMass);
  impl_->ApplyMass(*slot);
}
float PhysicsWorld::Mass(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  return slot ? slot->mass : 0;
}
void PhysicsWorld::SetConstraints(BodyId id, Constraints constraints) {
  BodySlot* slot = impl_->Get(id);
  if (!slot) return;
  slot->constraints = constraints;
  if (slot->anchored) return;  // applied when it gets a body of its own
  slot->body->SetFixedRotation((constraints & kFreezeRotation) != 0);  // resets the mass
  impl_->ApplyMass(*slot);
}
Constraints PhysicsWorld::GetConstraints(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  return slot ? slot->constraints : kConstraintsNone;
}
bool PhysicsWorld::HasRigidbody(BodyId id) const {
  const BodySlot* slot = impl_->Get(id);
  return slot && slot->hasRigidbody;
}
void PhysicsWorld::AddForce(BodyId id, Vec2 force) {
  BodySlot* slot = impl_->Get(id);
  // Box2D clears forces after every step, which is exactly "over the next step only".
  if (slot && Finite(force)) slot->body->ApplyForceToCenter(ToB2(force), true);
}

// --- Colliders ---

std::string PhysicsWorld::Validate(const ColliderDef& def) {
  if (def.layer < 0 || def.layer >= kLayerCount)
    return "layer " + std::to_string(def.layer) + " is outside 0..31";
  if (!Finite(def.offset)) return "offset is not a finite number";
  if (!Finite(def.friction) || !Finite(def.restitution))
    return "friction or restitution is not a finite number";
  switch (def.shape) {
    case ShapeType::Box:
      if (!Finite(def.size)) return "box size is not a finite number";
      return {};
    case ShapeType::Circle:
      if (!Finite(def.radius)) return "circle radius is not a finite number";
      return {};
    case ShapeType::Polygon:
      break;
  }
  int n = def.pointCount;
  if (n < 3 || n > kMaxPolygonPoints)
    return "polygon has " + std::to_string(n) + " points; it needs 3 to 8";
  for (int i = 0; i < n; ++i)
    if (!Finite(def.points[i])) return "polygon point " + std::to_string(i) + " is not finite";
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (Distance(def.points[i], def.points[j]) < kMinPointGap)
        return "polygon points " + std::to_string(i) + " and " + std::to_string(j) +
               " are closer than 0.005";
  // Convex and simple: every corner turns the same way and the turns add up to one full turn.
  float turn = 0;
  float sign = 0;
  for (int i = 0; i < n; ++i) {
    Vec2 e0 = def.points[(i + 1) % n] - def.points[i];
    Vec2 e1 = def.points[(i + 2) % n] - def.points[(i + 1) % n];
    float cross = Cross(e0, e1);
    if (std::fabs(cross) <= 1e-7f * e0.Length() * e1.Length())
      return "polygon corner at point " + std::to_string((i + 1) % n) + " is straight or folded";
    if (sign == 0) sign = cross > 0 ? 1.0f : -1.0f;
    if (cross * sign < 0)
      return "polygon is not convex (at point " + std::to_string((i + 1) % n) + ")";
    turn += std::atan2(cross, Dot(e0, e1));
  }
  if (std::fabs(std::fabs(turn) - 2 * std::numbers::pi_v<float>) > 0.01f)
    return "polygon crosses itself";
  return {};
}

ColliderId PhysicsWorld::CreateCollider(BodyId bodyId, const ColliderDef& def, std::string* error) {
  Impl& w = *impl_;
  BodySlot* body = w.Get(bodyId);
  if (!body) {
    if (error) *error = "the body does not exist";
    return {};
  }
  std::string problem = Validate(def);
  if (!problem.empty()) {
    if (error) *error = std::move(problem);
    return {};
  }
  std::uint32_t index;
  if (!w.freeColliders.empty()) {
    index = w.freeColliders.back();
    w.freeColliders.pop_back();
  } else {
    index = static_cast<std::uint32_t>(w.colliders.size());
    w.colliders.emplace_back();
  }
  // A solid collider makes Box2D contacts, which need a body of their own.
  if (body->anchored && !def.isTrigger) w.Promote(bodyId.index);
  ColliderSlot& slot = w.colliders[index];
  slot.def = def;
  slot.body = bodyId.index;
  slot.generation = NextGeneration(slot.generation);
  slot.ignoreCount = 0;
  if (body->anchored) {
    slot.fixture = w.MakeFixture(body->body, index, def, Impl::AnchoredTransform(*body));
    body->anchoredColliders.push_back(index);
  } else {
    slot.fixture = w.MakeFixture(body->body, index, def, Identity());
  }
  w.layerMembers[static_cast<std::size_t>(def.layer)].push_back(index);
  w.ApplyMass(*body);
  w.MarkDirty(index);
  return w.ColliderHandle(index);
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
  Impl& w = *impl_;
  ColliderSlot* slot = w.Get(id);
  if (!slot) return;
  BodySlot& body = w.bodies[slot->body];
  w.FreeCollider(id.index);
  w.ApplyMass(body);
}

bool PhysicsWorld::IsValid(ColliderId id) const {
  return impl_->Get(id) != nullptr;
}

BodyId PhysicsWorld::BodyOf(ColliderId id) const {
  const ColliderSlot* slot = impl_->Get(id);
  return slot ? impl_->BodyHandle(slot->body) : BodyId{};
}

std::optional<ColliderDef> PhysicsWorld::Def(ColliderId id) const {
  const ColliderSlot* slot = impl_->Get(id);
  if (!slot) return std::nullopt;
  return slot->def;
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
  ColliderSlot* slot = impl_->Get(id);
  if (!slot || slot->def.enabled == enabled) return;
  slot->def.enabled = enabled;
  // A disabled fixture stays in Box2D (so its bounds and shape survive); the filter drops it.
  slot->fixture->Refilter();
  impl_->MarkDirty(id.index);
  impl_->ApplyMass(impl_->bodies[slot->body]);
}
bool PhysicsWorld::IsEnabled(ColliderId id) const {
  const ColliderSlot* slot = impl_->Get(id);
  return slot && slot->def.enabled;
}
void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
  ColliderSlot* slot = impl_->Get(id);
  if (!slot || slot->def.isTrigger == isTrigger) return;
  impl_->Promote(slot->body);
  slot->def.isTrigger = isTrigger;
  slot->fixture->SetSensor(isTrigger);
  slot->fixture->Refilter();
  impl_->MarkDirty(id.index);
  impl_->ApplyMass(impl_->bodies[slot->body]);
}
bool PhysicsWorld::IsTrigger(ColliderId id) const {
  const ColliderSlot* slot = impl_->Get(id);
  return slot && slot->def.isTrigger;
}
void PhysicsWorld::SetLayer(ColliderId id, int layer) {
  ColliderSlot* slot = impl_->Get(id);
  if (!slot || layer < 0 || layer >= kLayerCount || slot->def.layer == layer) return;
  std::erase(impl_->layerMembers[static_cast<std::size_t>(slot->def.layer)], id.index);
  impl_->layerMembers[static_cast<std::size_t>(layer)].push_back(id.index);
  slot->def.layer = layer;
  slot->fixture->Refilter();
  impl_->MarkDirty(id.index);
}
int PhysicsWorld::Layer(ColliderId id) const {
  const ColliderSlot* slot = impl_->Get(id);
  return slot ? slot->def.layer : 0;
}
void PhysicsWorld::SetFriction(ColliderId id, float friction) {
  ColliderSlot* slot = impl_->Get(id);
  if (!slot || !Finite(friction)) return;
  slot->def.friction = std::max(friction, 0.0f);
  slot->fixture->SetFriction(slot->def.friction);
  for (b2ContactEdge* e = slot->fixture->GetBody()->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (c->GetFixtureA() == slot->fixture || c->GetFixtureB() == slot->fixture) c->ResetFriction();
  }
}

namespace {

// Swaps a fixture's geometry in place and lets the broad-phase see it, so touching contacts
// continue instead of ending and beginning again.
void Reshape(b2Fixture* fixture, const ColliderDef& def) {
  b2Shape* shape = fixture->GetShape();
  if (def.shape == ShapeType::Box) {
    float hx = std::max(std::fabs(def.size.x), kMinBoxSize) * 0.5f;
    float hy = std::max(std::fabs(def.size.y), kMinBoxSize) * 0.5f;
    static_cast<b2PolygonShape*>(shape)->SetAsBox(hx, hy, ToB2(def.offset), 0);
  } else {
    auto* circle = static_cast<b2CircleShape*>(shape);
    circle->m_radius = std::max(std::fabs(def.radius), kMinRadius);
    circle->m_p = ToB2(def.offset);
  }
  b2Body* body = fixture->GetBody();
  body->SetTransform(body->GetPosition(), body->GetAngle());  // refreshes the proxies
}

}  // namespace

void PhysicsWorld::SetBox(ColliderId id, Vec2 offset, Vec2 size) {
  ColliderSlot* slot = impl_->Get(id);
  if (!slot || slot->def.shape != ShapeType::Box || !Finite(offset) || !Finite(size)) return;
  impl_->Promote(slot->body);
  slot->def.offset = offset;
  slot->def.size = size;
  Reshape(slot->fixture, slot->def);
  impl_->ApplyMass(impl_->bodies[slot->body]);
  impl_->MarkBodyDirty(impl_->bodies[slot->body]);
}
void PhysicsWorld::SetCircle(ColliderId id, Vec2 offset, float radius) {
  ColliderSlot* slot = impl_->Get(id);
  if (!slot || slot->def.shape != ShapeType::Circle || !Finite(offset) || !Finite(radius)) return;
  impl_->Promote(slot->body);
  slot->def.offset = offset;
  slot->def.radius = radius;
  Reshape(slot->fixture, slot->def);
  impl_->ApplyMass(impl_->bodies[slot->body]);
  impl_->MarkBodyDirty(impl_->bodies[slot->body]);
}

Rect PhysicsWorld::Bounds(ColliderId id) const {
  const ColliderSlot* slot = impl_->Get(id);
  if (!slot) return {};
  b2AABB box = TightAABB(*slot->fixture->GetShape(), slot->fixture->GetBody()->GetTransform());
  return {FromB2(box.lowerBound), FromB2(box.upperBound)};
}

// --- Filtering ---

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  Impl& w = *impl_;
  if (w.LayersCollide(a, b) == collide) return;
  if (collide) {
    w.layerMasks[a] |= 1u << b;
    w.layerMasks[b] |= 1u << a;
  } else {
    w.layerMasks[a] &= ~(1u << b);
    w.layerMasks[b] &= ~(1u << a);
  }
  // The matrix is project data, changed at load; a full refilter is fine then.
  for (ColliderSlot& slot : w.colliders)
    if (slot.fixture) slot.fixture->Refilter();
  w.MarkAllDirty();
}
bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return impl_->LayersCollide(a, b);
}

void PhysicsWorld::IgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
  Impl& w = *impl_;
  ColliderSlot* sa = w.Get(a);
  ColliderSlot* sb = w.Get(b);
  if (!sa || !sb || a == b) return;
  std::uint64_t key = PairKey(a.index, b.index);
  auto it = std::lower_bound(w.ignored.begin(), w.ignored.end(), key);
  bool present = it != w.ignored.end() && *it == key;
  if (present == ignore) return;  // the every-frame call ends here
  if (ignore) {
    w.ignored.insert(it, key);
    ++sa->ignoreCount;
    ++sb->ignoreCount;
  } else {
    w.ignored.erase(it);
    --sa->ignoreCount;
    --sb->ignoreCount;
  }
  // Ends a touching contact at the next step, or lets the pair meet again.
  sa->fixture->Refilter();
  sb->fixture->Refilter();
  w.MarkDirty(a.index);
  w.MarkDirty(b.index);
}
bool PhysicsWorld::IsIgnoring(ColliderId a, ColliderId b) const {
  if (!impl_->Get(a) || !impl_->Get(b)) return false;
  return impl_->Ignored(a.index, b.index);
}

// --- Queries ---

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                                std::uint32_t layerMask) const {
  const Impl& w = *impl_;
  if (!Finite(origin)) return std::nullopt;
  if (!Finite(direction)) direction = {};
  float length = direction.Length();
  Vec2 dir = length > 1e-12f ? direction / length : Vec2{};
  float reach = std::isnan(distance) ? 0 : Clamp(distance, 0, kMaxRayDistance);

  auto insideHit = [&](std::int64_t inside) {
    auto index = static_cast<std::uint32_t>(inside);
    return RaycastHit{
        w.ColliderHandle(index), w.BodyHandle(w.colliders[index].body), origin, -dir, 0, 0};
  };
  ClosestRay ray(w.colliders, layerMask);
  if (dir.SqrLength() > 0 && reach > 0 && reach <= kOneWalkRay) {
    // The controllers cast many short rays a frame: one walk of the tree over the segment's box
    // finds both a collider holding the origin and the closest hit, with Box2D's own tests.
    b2Vec2 p1 = ToB2(origin);
    b2Vec2 p2 = ToB2(origin + dir * reach);
    b2AABB box;
    box.lowerBound = b2Min(p1, p2) - b2Vec2(kTouchSlop, kTouchSlop);
    box.upperBound = b2Max(p1, p2) + b2Vec2(kTouchSlop, kTouchSlop);
    b2RayCastInput input;
    input.p1 = p1;
    input.p2 = p2;
    input.maxFraction = 1;
    std::int64_t inside = -1;
    // The answer does not depend on the order the colliders come in: the lowest index holding
    // the origin, else the closest hit (the lowest index among equals).
    auto test = [&](std::uint32_t j, b2Fixture* fixture) {
      if (fixture->TestPoint(p1)) {
        if (inside < 0 || j < inside) inside = j;
        return true;
      }
      b2RayCastOutput output;
      if (inside < 0 && fixture->RayCast(&output, input, 0)) {
        b2Vec2 point = (1.0f - output.fraction) * p1 + output.fraction * p2;
        ray.ReportFixture(fixture, point, output.normal, output.fraction);
      }
      return true;
    };
    if (w.FewInMask(layerMask)) {
      w.ForEachInMask(layerMask, [&](std::uint32_t j, b2Fixture* fixture) {
        return !b2TestOverlap(fixture->GetAABB(0), box) || test(j, fixture);
      });
    } else {
      Query(w.world, box, [&](b2Fixture* fixture) {
        std::uint32_t j = Impl::IndexOf(fixture);
        return !Impl::InMask(w.colliders[j].def, layerMask) || test(j, fixture);
      });
    }
    if (inside >= 0) return insideHit(inside);
  } else {
    // Box2D ignores a fixture that contains the ray's start, so the origin is tested first.
    std::int64_t inside = w.ColliderAt(ToB2(origin), layerMask);
    if (inside >= 0) return insideHit(inside);
    if (dir.SqrLength() == 0 || reach <= 0) return std::nullopt;
    w.world.RayCast(&ray, ToB2(origin), ToB2(origin + dir * reach));
  }
  if (!ray.hit) return std::nullopt;
  float hitDistance = ray.bestFraction * reach;
  Vec2 point = FromB2(ray.bestPoint);
  Vec2 normal = FromB2(ray.bestNormal);
  // A fraction of a long ray is coarse (about 1e-3 at 10000 units); cast again over a short
  // segment that starts outside the shape, just before the hit.
  if (hitDistance > kPreciseRay) {
    float back = hitDistance - 1;
    b2RayCastInput input;
    input.p1 = ToB2(origin + dir * back);
    input.p2 = ToB2(origin + dir * (back + 2));
    input.maxFraction = 1;
    b2RayCastOutput output;
    if (ray.hit->RayCast(&output, input, 0)) {
      hitDistance = back + output.fraction * 2;
      point = origin + dir * hitDistance;
      normal = FromB2(output.normal);
    }
  }
  return RaycastHit{w.ColliderHandle(ray.bestIndex),
                    w.BodyHandle(w.colliders[ray.bestIndex].body),
                    point,
                    normal,
                    hitDistance,
                    hitDistance / reach};
}

std::optional<ColliderId> PhysicsWorld::OverlapCircle(Vec2 center, float radius,
                                                      std::uint32_t layerMask) const {
  std::optional<ColliderId> found;
  if (impl_->FewInMask(layerMask)) {
    // Which one of several is found follows the tree's walk, so only a single match (or none)
    // is taken from the quick look.
    int matches = 0;
    impl_->ForEachInCircle(
        center, radius, layerMask,
        [&](std::uint32_t index) {
          found = impl_->ColliderHandle(index);
          return ++matches < 2;
        },
        true);
    if (matches < 2) return found;
    found.reset();
  }
  impl_->ForEachInCircle(center, radius, layerMask, [&](std::uint32_t index) {
    found = impl_->ColliderHandle(index);
    return false;
  });
  return found;
}

int PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, std::uint32_t layerMask,
                                   std::span<ColliderId> out) const {
  std::size_t written = 0;
  if (out.empty()) return 0;
  impl_->ForEachInCircle(center, radius, layerMask, [&](std::uint32_t index) {
    out[written++] = impl_->ColliderHandle(index);
    return written < out.size();
  });
  return static_cast<int>(written);
}

int PhysicsWorld::OverlapCircleCount(Vec2 center, float radius, std::uint32_t layerMask) const {
  int count = 0;
  impl_->ForEachInCircle(
      center, radius, layerMask,
      [&](std::uint32_t) {
        ++count;
        return true;
      },
      true);
  return count;
}

}  // namespace eng
