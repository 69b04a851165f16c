/*
 * Ties game objects to the physics world: colliders and rigidbodies create, update and remove
 * their counterparts there, and the results of a step come back as transforms and callbacks.
 * Components reach the world through one current PhysicsSystem and leave physics alone when there
 * is none. A transform change only marks a component dirty; the change is pushed before the next
 * step or query. Each step syncs, simulates, writes back and then dispatches, so callbacks see
 * objects where the step left them. Colliders in the world carry their component's address, which
 * leads events and hits back to game code.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCodecs.h"

namespace eng {
namespace {

PhysicsSystem* g_current = nullptr;

PhysicsWorld* CurrentWorld() {
  return g_current ? &g_current->world() : nullptr;
}

Collider* ColliderOf(ColliderId id) {
  // Undoes the cast in Rebuild, which stores the component's address as user data. The pointer is
  // good only while that component exists, so Dispatch checks the id before it calls this.
  return reinterpret_cast<Collider*>(id.userData);
}

Vec2 Abs(Vec2 v) {
  return {std::fabs(v.x), std::fabs(v.y)};
}

template <class Fn>
void ForEachBehaviour(GameObject& o, Fn&& fn) {
  if (!o.activeInHierarchy()) return;
  auto& comps = o.components();
  // Goes by index and reads the size anew each time, so a callback that adds a component does not
  // leave the loop with stale iterators.
  for (size_t i = 0; i < comps.size(); ++i)
    if (Behaviour* b = comps[i]->asBehaviour()) fn(*b);
}

// Trigger and contact messages go to the collider's object and, if different, to the object of
// the body it belongs to.
template <class Fn>
void Deliver(Collider& self, Fn&& fn) {
  GameObject& own = self.gameObject();
  ForEachBehaviour(own, fn);
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &own)
    ForEachBehaviour(rb->gameObject(), fn);
}

}  // namespace

// ---------------------------------------------------------------- Collider

bool Collider::live() const {
  return isActiveAndEnabled();
}

Rect Collider::bounds() const {
  // Transform moves reach the physics world lazily; bounds must see them at once.
  if (g_current) g_current->FlushTransforms();
  if (PhysicsWorld* w = CurrentWorld(); w && w->IsValid(id_)) return w->Bounds(id_);
  return {gameObject().position(), gameObject().position()};
}

void Collider::setTrigger(bool trigger) {
  isTrigger = trigger;
  if (PhysicsWorld* w = CurrentWorld(); w && w->IsValid(id_)) w->SetTrigger(id_, trigger);
}

Vec2 Collider::OffsetFromBody() const {
  // A collider on the body's own object, or one with a static body of its own, sits at the body's
  // origin. Otherwise this is the distance between the two objects: a child at (5, 2) under a body
  // at (3, 2) gives (2, 0).
  if (!body_ || &body_->gameObject() == &gameObject()) return {};
  return gameObject().position() - body_->gameObject().position();
}

void Collider::Destroy() {
  PhysicsWorld* w = CurrentWorld();
  if (!w) return;
  if (w->IsValid(id_)) w->DestroyCollider(id_);
  if (w->IsValid(ownBody_)) w->DestroyBody(ownBody_);
  // With the ids cleared a second call finds nothing to remove, so Rebuild and OnRemove can both
  // call this without asking first.
  id_ = {};
  ownBody_ = {};
  body_ = nullptr;
}

// Makes the physics collider from scratch. It joins the nearest Rigidbody found from its own
// object upwards, and gets a static body of its own if there is none. Rigidbody calls this too
// when it appears or goes away, since that changes which body is nearest.
void Collider::Rebuild() {
  PhysicsWorld* w = CurrentWorld();
  if (!w || !attached()) return;
  Destroy();
  // A Rigidbody whose body does not exist yet is passed over; its OnAttach collects the colliders
  // below it and rebuilds them once the body is there.
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* rb = o->Get<Rigidbody>(); rb && w->IsValid(rb->id_)) {
      body_ = rb;
      break;
    }
  BodyId body;
  if (body_) {
    body = body_->id_;
  } else {
    BodyDef def;
    def.type = BodyType::Static;
    def.position = gameObject().position();
    def.angle = gameObject().rotation() * kDeg2Rad;
    def.hasRigidbody = false;
    def.userData = reinterpret_cast<std::uint64_t>(this);
    ownBody_ = w->CreateBody(def);
    body = ownBody_;
  }
  ColliderDef def;
  // Kept so that SyncShape can tell a plain move, which leaves the shape alone, from a change that
  // alters it.
  builtOffset_ = OffsetFromBody();
  builtScale_ = gameObject().lossyScale();
  FillShape(def, builtOffset_, builtScale_);
  def.isTrigger = isTrigger;
  def.enabled = live();
  def.layer = gameObject().layer();
  def.userData = reinterpret_cast<std::uint64_t>(this);
  std::string error;
  id_ = w->CreateCollider(body, def, &error);
  // A refused shape leaves the id invalid. The component stays on its object, but the methods that
  // test the id first skip it from then on.
  if (!w->IsValid(id_))
    LogLevelDataError("object \"" + gameObject().name() + "\": " + typeName() + ": " + error);
}

// Brings the physics collider in line with its object after a transform change. A static body of
// its own is simply moved; the shape is touched only when offset, scale or layer differ from what
// was built, so a collider carried along by its body usually costs no more than the comparison.
void Collider::SyncShape() {
  PhysicsWorld* w = CurrentWorld();
  if (!w || !w->IsValid(id_)) return;
  if (w->IsValid(ownBody_))
    w->SetTransform(ownBody_, gameObject().position(), gameObject().rotation() * kDeg2Rad);
  Vec2 offsetNow = OffsetFromBody();
  Vec2 scaleNow = gameObject().lossyScale();
  if (offsetNow == builtOffset_ && scaleNow == builtScale_ && w->Layer(id_) == gameObject().layer())
    return;
  ColliderDef def;
  FillShape(def, offsetNow, scaleNow);
  builtOffset_ = offsetNow;
  builtScale_ = scaleNow;
  w->SetLayer(id_, gameObject().layer());
  if (def.shape == ShapeType::Box) {
    w->SetBox(id_, def.offset, def.size);
  } else if (def.shape == ShapeType::Circle) {
    w->SetCircle(id_, def.offset, def.radius);
  } else {
    // A polygon is made anew instead of being changed in place, so its id is a different one
    // afterwards.
    Rebuild();
  }
}

void Collider::OnActiveChanged() {
  if (PhysicsWorld* w = CurrentWorld(); w && w->IsValid(id_)) w->SetEnabled(id_, live());
}

void Collider::OnTransformChanged() {
  if (g_current) g_current->MarkDirty(this);
}

void Collider::OnRemove() {
  // The dirty list holds raw pointers, so this one has to leave it before the component is gone.
  if (g_current) g_current->Forget(this);
  Destroy();
}

void BoxCollider::Fields(FieldTable<BoxCollider>& t) {
  t.Field("size", &BoxCollider::size);
  t.Field("offset", &BoxCollider::offset);
  t.Field("isTrigger", &BoxCollider::isTrigger);
}

void BoxCollider::FillShape(ColliderDef& def, Vec2 bodyOffset, Vec2 scale) const {
  def.shape = ShapeType::Box;
  // The offset keeps the sign of the scale while the size takes its absolute value. On an object
  // mirrored with scale x -1, an offset of 0.5 becomes -0.5 and a width of 2 stays 2.
  def.offset = bodyOffset + Vec2{offset.x * scale.x, offset.y * scale.y};
  Vec2 s = Abs(scale);
  // A box never collapses to nothing: Box2D needs some extent.
  def.size = {std::max(size.x * s.x, 0.001f), std::max(size.y * s.y, 0.001f)};
}

// Applies a changed size or offset at once. SyncShape would not notice it, because it compares
// only the offset from the body, the scale and the layer, not the box's own fields.
void BoxCollider::SyncShapeNow() {
  PhysicsWorld* w = CurrentWorld();
  if (!w || !w->IsValid(id())) return;
  ColliderDef def;
  FillShape(def, OffsetFromBody(), gameObject().lossyScale());
  w->SetBox(id(), def.offset, def.size);
}

void CircleCollider::Fields(FieldTable<CircleCollider>& t) {
  t.Field("radius", &CircleCollider::radius);
  t.Field("offset", &CircleCollider::offset);
  t.Field("isTrigger", &CircleCollider::isTrigger);
}

void CircleCollider::FillShape(ColliderDef& def, Vec2 bodyOffset, Vec2 scale) const {
  def.shape = ShapeType::Circle;
  def.offset = bodyOffset + Vec2{offset.x * scale.x, offset.y * scale.y};
  Vec2 s = Abs(scale);
  // Uneven scale cannot make an ellipse, so the larger axis wins: radius 0.5 at scale (2, 3) gives
  // 1.5. The lower limit keeps a zero scale from producing a circle without extent.
  def.radius = std::max(radius * std::max(s.x, s.y), 0.001f);
}

void PolygonCollider::Fields(FieldTable<PolygonCollider>& t) {
  t.Field("points", &PolygonCollider::points);
  t.Field("offset", &PolygonCollider::offset);
  t.Field("isTrigger", &PolygonCollider::isTrigger);
}

void PolygonCollider::FillShape(ColliderDef& def, Vec2 bodyOffset, Vec2 scale) const {
  def.shape = ShapeType::Polygon;
  // A count of one past the limit marks a list that is too long, rather than passing it off as one
  // that just fits. The loop below copies at most kMaxPolygonPoints in either case.
  def.pointCount = static_cast<int>(std::min<size_t>(points.size(), kMaxPolygonPoints + 1));
  for (int i = 0; i < def.pointCount && i < kMaxPolygonPoints; ++i) {
    // Offset and point are scaled together, which matches how the box scales its offset. A scale
    // that is negative on one axis mirrors the outline and so reverses the order in which its
    // points wind.
    Vec2 p = points[static_cast<size_t>(i)] + offset;
    def.points[static_cast<size_t>(i)] = bodyOffset + Vec2{p.x * scale.x, p.y * scale.y};
  }
}

// ---------------------------------------------------------------- Rigidbody

namespace {
// Any other word, the empty string included, counts as Dynamic. Level data does not get that far
// with a wrong word, as BodyTypeField refuses it.
BodyType ParseBodyType(const std::string& s) {
  if (s == "Static") return BodyType::Static;
  if (s == "Kinematic") return BodyType::Kinematic;
  return BodyType::Dynamic;
}

struct BodyTypeField {
  static bool Read(const Json& v, std::string& out, LoadContext&, std::string& err) {
    if (!v.is_string() || (v != "Static" && v != "Kinematic" && v != "Dynamic")) {
      err = "expected \"Static\", \"Kinematic\" or \"Dynamic\"";
      return false;
    }
    out = v.get<std::string>();
    return true;
  }
};
}  // namespace

void Rigidbody::Fields(FieldTable<Rigidbody>& t) {
  // Added by hand rather than through t.Field, so that the value passes BodyTypeField's check of
  // the three accepted words.
  t.fields.push_back(
      {"bodyType", [](Component& c, const Json& v, LoadContext& ctx, std::string& err) {
         return BodyTypeField::Read(v, static_cast<Rigidbody&>(c).bodyType, ctx, err);
       }});
  t.Field("mass", &Rigidbody::mass);
  t.Field("gravityScale", &Rigidbody::gravityScale);
  t.Field("freezeRotation", &Rigidbody::freezeRotation);
  t.Field("freezePositionX", &Rigidbody::freezePositionX);
  t.Field("freezePositionY", &Rigidbody::freezePositionY);
}

void Rigidbody::OnAttach() {
  PhysicsWorld* w = CurrentWorld();
  if (!w) return;
  BodyDef def;
  def.type = ParseBodyType(bodyType);
  def.position = gameObject().position();
  def.angle = gameObject().rotation() * kDeg2Rad;
  def.gravityScale = gravityScale;
  def.mass = mass;
  def.constraints = static_cast<Constraints>((freezeRotation ? kFreezeRotation : 0) |
                                             (freezePositionX ? kFreezePositionX : 0) |
                                             (freezePositionY ? kFreezePositionY : 0));
  def.userData = reinterpret_cast<std::uint64_t>(this);
  id_ = w->CreateBody(def);
  if (!isActiveAndEnabled()) w->SetBodyEnabled(id_, false);
  g_current->AddBody(this);
  // Colliders already on this object or below now belong to this body.
  std::vector<Collider*> colliders;
  // Walks the objects below with a stack of its own and stops at a child that has a Rigidbody,
  // since the colliders from there down belong to that one.
  std::vector<GameObject*> stack{&gameObject()};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->GetAll<Collider>(colliders);
    for (auto* child : o->children())
      if (!child->Get<Rigidbody>()) stack.push_back(child);
  }
  // Rebuild looks upwards for a valid body, so id_ has to be set before this loop for the
  // colliders to find this one.
  for (auto* c : colliders)
    c->Rebuild();
}

// Pushes loaded values into a body that already exists. If there is none yet nothing is lost,
// because OnAttach reads the same fields when it creates the body.
void Rigidbody::OnFieldsLoaded() {
  PhysicsWorld* w = CurrentWorld();
  if (!w || !w->IsValid(id_)) return;
  w->SetType(id_, ParseBodyType(bodyType));
  w->SetMass(id_, mass);
  w->SetGravityScale(id_, gravityScale);
  setConstraints(static_cast<Constraints>((freezeRotation ? kFreezeRotation : 0) |
                                          (freezePositionX ? kFreezePositionX : 0) |
                                          (freezePositionY ? kFreezePositionY : 0)));
}

void Rigidbody::OnActiveChanged() {
  // An inactive object stands still (a hidden egg waits where it was placed); its body keeps
  // its velocity for when the object comes back.
  if (PhysicsWorld* w = CurrentWorld(); w && w->IsValid(id_))
    w->SetBodyEnabled(id_, isActiveAndEnabled());
}

void Rigidbody::OnTransformChanged() {
  // WriteBack moves the object to where physics already has the body. Without the flag every such
  // move would mark the body dirty and be pushed into the world again before the next step.
  if (!writingBack_ && g_current) g_current->MarkDirty(this);
}

void Rigidbody::OnRemove() {
  PhysicsWorld* w = CurrentWorld();
  if (g_current) g_current->Forget(this);
  if (!w || !w->IsValid(id_)) return;
  // Colliders that stay on a live object fall back to static bodies of their own.
  std::vector<Collider*> colliders;
  if (!gameObject().destroyed()) gameObject().GetAll<Collider>(colliders);
  for (auto* c : colliders) {
    // Cut loose before the body is destroyed, so that Rebuild does not start from an id or a body
    // pointer that belongs to it.
    c->id_ = {};
    c->body_ = nullptr;
  }
  w->DestroyBody(id_);
  // Has to come before the rebuilds: they skip a Rigidbody without a valid body, so the colliders
  // pass this one by and take the next one up, or a static body.
  id_ = {};
  for (auto* c : colliders)
    c->Rebuild();
}

Vec2 Rigidbody::velocity() const {
  PhysicsWorld* w = CurrentWorld();
  return w && w->IsValid(id_) ? w->Velocity(id_) : Vec2{};
}

void Rigidbody::setVelocity(Vec2 v) {
  // Infinite and NaN values are dropped without a message and the old velocity stays, so one bad
  // division in game code cannot spread through the simulation.
  if (PhysicsWorld* w = CurrentWorld();
      w && w->IsValid(id_) && std::isfinite(v.x) && std::isfinite(v.y))
    w->SetVelocity(id_, v);
}

void Rigidbody::AddForce(Vec2 force) {
  if (PhysicsWorld* w = CurrentWorld();
      w && w->IsValid(id_) && std::isfinite(force.x) && std::isfinite(force.y))
    w->AddForce(id_, force);
}

BodyType Rigidbody::type() const {
  PhysicsWorld* w = CurrentWorld();
  return w && w->IsValid(id_) ? w->Type(id_) : ParseBodyType(bodyType);
}

void Rigidbody::setType(BodyType t) {
  // The field is set even when there is no body, so a later OnAttach creates the body with this
  // type. The setters for gravity scale, mass and constraints work the same way.
  bodyType = t == BodyType::Static ? "Static" : t == BodyType::Kinematic ? "Kinematic" : "Dynamic";
  if (PhysicsWorld* w = CurrentWorld(); w && w->IsValid(id_)) w->SetType(id_, t);
}

void Rigidbody::setGravityScale(float s) {
  gravityScale = s;
  if (PhysicsWorld* w = CurrentWorld(); w && w->IsValid(id_)) w->SetGravityScale(id_, s);
}

void Rigidbody::setMass(float m) {
  mass = m;
  if (PhysicsWorld* w = CurrentWorld(); w && w->IsValid(id_)) w->SetMass(id_, m);
}

void Rigidbody::setConstraints(Constraints c) {
  freezeRotation = c & kFreezeRotation;
  freezePositionX = c & kFreezePositionX;
  freezePositionY = c & kFreezePositionY;
  if (PhysicsWorld* w = CurrentWorld(); w && w->IsValid(id_)) w->SetConstraints(id_, c);
}

Constraints Rigidbody::constraints() const {
  PhysicsWorld* w = CurrentWorld();
  return w && w->IsValid(id_) ? w->GetConstraints(id_) : kConstraintsNone;
}

// ---------------------------------------------------------------- PhysicsSystem

PhysicsSystem::PhysicsSystem() : physics_(std::make_unique<PhysicsWorld>()) {
  g_current = this;
  dirtyColliders_.reserve(256);
  dirtyBodies_.reserve(256);
  bodies_.reserve(256);
}

PhysicsSystem::~PhysicsSystem() {
  // If a newer system has taken over as the current one, the older one must not clear that pointer
  // when it goes.
  if (g_current == this) g_current = nullptr;
}

PhysicsSystem* PhysicsSystem::Current() {
  return g_current;
}

void PhysicsSystem::MarkDirty(Collider* c) {
  // The flag keeps a collider in the list just once, however often it moves between two syncs,
  // without a search through the list.
  if (c->dirty_) return;
  c->dirty_ = true;
  dirtyColliders_.push_back(c);
}

void PhysicsSystem::MarkDirty(Rigidbody* b) {
  if (b->transformDirty_) return;
  b->transformDirty_ = true;
  dirtyBodies_.push_back(b);
}

void PhysicsSystem::Forget(Collider* c) {
  c->dirty_ = false;
  // Searches the list whatever the flag said, as SyncTransforms clears the flag while the collider
  // is still listed.
  dirtyColliders_.erase(std::remove(dirtyColliders_.begin(), dirtyColliders_.end(), c),
                        dirtyColliders_.end());
}

void PhysicsSystem::Forget(Rigidbody* b) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
  if (b->transformDirty_) {
    b->transformDirty_ = false;
    dirtyBodies_.erase(std::remove(dirtyBodies_.begin(), dirtyBodies_.end(), b),
                       dirtyBodies_.end());
  }
}

void PhysicsSystem::AddBody(Rigidbody* b) {
  bodies_.push_back(b);
}

void PhysicsSystem::SyncTransforms() {
  // Only what moved: queries flush before every ray, so this must not walk every body.
  for (auto* b : dirtyBodies_) {
    b->transformDirty_ = false;
    if (physics_->IsValid(b->id_))
      physics_->SetTransform(b->id_, b->gameObject().position(),
                             b->gameObject().rotation() * kDeg2Rad);
  }
  dirtyBodies_.clear();
  for (size_t i = 0; i < dirtyColliders_.size(); ++i) {
    // Cleared before the sync, so a collider marked again meanwhile is queued again. The loop goes
    // by index because the list may then grow under it.
    dirtyColliders_[i]->dirty_ = false;
    dirtyColliders_[i]->SyncShape();
  }
  dirtyColliders_.clear();
}

void PhysicsSystem::WriteBack() {
  for (auto* b : bodies_) {
    // A step does not move static bodies, so their objects have nothing to take over.
    if (!physics_->IsValid(b->id_) || physics_->Type(b->id_) == BodyType::Static) continue;
    Vec2 p = physics_->Position(b->id_);
    float angle = physics_->Angle(b->id_) * kRad2Deg;
    GameObject& o = b->gameObject();
    // A body at rest leaves its object untouched, which spares it and its colliders a transform
    // change on every step.
    if (p == o.position() && angle == o.rotation()) continue;
    // Silences only this Rigidbody. Colliders that hear of the move are still marked dirty, and
    // SyncShape then finds out whether their shape is affected.
    b->writingBack_ = true;
    o.setPosition(p);
    o.setRotation(angle);
    b->writingBack_ = false;
  }
}

void PhysicsSystem::Dispatch() {
  for (const TriggerEvent& e : physics_->TriggerEvents()) {
    // The exit of a collider removed since the last step carries its old pointer: its component
    // is gone, so neither side hears that exit.
    if (!physics_->IsValid(e.a) || !physics_->IsValid(e.b)) continue;
    Collider* a = ColliderOf(e.a);
    Collider* b = ColliderOf(e.b);
    if (!a || !b) continue;
    auto send = [&](Collider& self, Collider& other) {
      Deliver(self, [&](Behaviour& beh) {
        switch (e.phase) {
          case TriggerPhase::Enter:
            beh.OnTriggerEnter(other);
            break;
          case TriggerPhase::Stay:
            beh.OnTriggerStay(other);
            break;
          case TriggerPhase::Exit:
            beh.OnTriggerExit(other);
            break;
        }
      });
    };
    send(*a, *b);
    send(*b, *a);
  }
  for (const ContactEvent& e : physics_->ContactEvents()) {
    // A contact ended by a destroyed collider has no one left to tell on that side.
    if (!physics_->IsValid(e.a) || !physics_->IsValid(e.b)) continue;
    Collider* a = ColliderOf(e.a);
    Collider* b = ColliderOf(e.b);
    if (!a || !b) continue;
    // An event without contact points reports a default point, so handlers should not read a place
    // into it.
    Vec2 point = e.pointCount > 0 ? e.points[0] : Vec2{};
    auto send = [&](Collider& self, Collider& other, Vec2 normal) {
      Collision c;
      c.collider = &other;
      c.gameObject = &other.gameObject();
      c.contacts[0] = {point, normal};
      Deliver(self, [&](Behaviour& beh) {
        if (e.phase == ContactPhase::Begin)
          beh.OnCollisionEnter(c);
        else
          beh.OnCollisionExit(c);
      });
    };
    // The two sides get opposite normals: for an event normal of (0, 1), the script on a sees (0,
    // -1) and the one on b sees (0, 1).
    send(*a, *b, -e.normal);
    send(*b, *a, e.normal);
  }
}

void PhysicsSystem::FixedStep(World&) {
  // Moves made by game code since the last step go in first; otherwise WriteBack would overwrite
  // them with the pose physics still had.
  SyncTransforms();
  physics_->Step(Time::fixedDeltaTime());
  WriteBack();
  Dispatch();
}

// ---------------------------------------------------------------- queries

namespace Physics2D {

RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask) {
  RaycastHit2D out;
  PhysicsWorld* w = CurrentWorld();
  if (!w) return out;
  // Objects moved since the last step must be in their new places before the ray is cast, or it
  // would hit them where they used to be.
  if (g_current) g_current->FlushTransforms();
  auto hit = w->Raycast(origin, direction, distance, layerMask);
  if (!hit) return out;
  out.collider = ColliderOf(hit->collider);
  out.point = hit->point;
  out.normal = hit->normal;
  out.distance = hit->distance;
  out.fraction = hit->fraction;
  return out;
}

Collider* OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask) {
  PhysicsWorld* w = CurrentWorld();
  if (!w) return nullptr;
  if (g_current) g_current->FlushTransforms();
  auto hit = w->OverlapCircle(center, radius, layerMask);
  // Null stands for no overlap as well as for no physics system, so callers cannot tell the two
  // apart.
  return hit ? ColliderOf(*hit) : nullptr;
}

int OverlapCircleCount(Vec2 center, float radius, std::uint32_t layerMask) {
  PhysicsWorld* w = CurrentWorld();
  if (!w) return 0;
  if (g_current) g_current->FlushTransforms();
  return w->OverlapCircleCount(center, radius, layerMask);
}

void IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  PhysicsWorld* w = CurrentWorld();
  if (!w || !a || !b) return;
  w->IgnoreCollision(a->id(), b->id(), ignore);
}

}  // namespace Physics2D

// Has to run before components are looked up in the registry under these names.
void RegisterPhysicsComponents() {
  auto& r = ComponentRegistry::Get();
  r.Register<Rigidbody>("Rigidbody");
  r.Register<BoxCollider>("BoxCollider");
  r.Register<CircleCollider>("CircleCollider");
  r.Register<PolygonCollider>("PolygonCollider");
}

}  // namespace eng
