#pragma once
// Physics as game code sees it: Rigidbody and collider components on objects, and the queries.
// Colliders on an object without a Rigidbody belong to the nearest ancestor's Rigidbody, or to a
// static body of their own. Objects moved through their transform carry their colliders along
// before the next step.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

class Rigidbody;

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset;

  // World bounds from the current transform, also while disabled.
  Rect bounds() const;
  Rigidbody* attachedRigidbody() const { return body_; }
  void setTrigger(bool trigger);
  // Live in the physics world: the component is enabled and its object active.
  bool live() const;

  // Engine internals.
  ColliderId id() const { return id_; }
  void Rebuild();

 protected:
  void OnAttach() override { Rebuild(); }
  void OnActiveChanged() override;
  void OnTransformChanged() override;
  void OnRemove() override;
  void OnFieldsLoaded() override { Rebuild(); }
  // The shape in body space, given the offset from the body object and the world scale.
  virtual void FillShape(ColliderDef& def, Vec2 bodyOffset, Vec2 scale) const = 0;
  Vec2 OffsetFromBody() const;

 private:
  friend class PhysicsSystem;
  friend class Rigidbody;
  void Destroy();
  void SyncShape();

  ColliderId id_;
  Rigidbody* body_ = nullptr;
  BodyId ownBody_;  // the implicit static body of a collider without a Rigidbody
  Vec2 builtOffset_;
  Vec2 builtScale_;
  bool dirty_ = false;  // queued for the next transform sync
};

class BoxCollider : public Collider {
 public:
  Vec2 size{1, 1};
  void setSize(Vec2 s) {
    size = s;
    SyncShapeNow();
  }
  static void Fields(FieldTable<BoxCollider>& t);

 protected:
  void FillShape(ColliderDef& def, Vec2 bodyOffset, Vec2 scale) const override;

 private:
  void SyncShapeNow();
};

class CircleCollider : public Collider {
 public:
  float radius = 0.5f;
  static void Fields(FieldTable<CircleCollider>& t);

 protected:
  void FillShape(ColliderDef& def, Vec2 bodyOffset, Vec2 scale) const override;
};

// A convex outline, as slopes are drawn in the level editor.
class PolygonCollider : public Collider {
 public:
  std::vector<Vec2> points;
  static void Fields(FieldTable<PolygonCollider>& t);

 protected:
  void FillShape(ColliderDef& def, Vec2 bodyOffset, Vec2 scale) const override;
};

class Rigidbody : public Component {
 public:
  // Level data.
  std::string bodyType = "Dynamic";  // "Static", "Kinematic" or "Dynamic"
  float mass = 1;
  float gravityScale = 1;
  bool freezeRotation = false;
  bool freezePositionX = false;
  bool freezePositionY = false;
  static void Fields(FieldTable<Rigidbody>& t);

  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  // Force mode: acts over the next physics step (velocity changes by F × 0.02 / mass).
  void AddForce(Vec2 force);
  BodyType type() const;
  void setType(BodyType type);
  void setGravityScale(float s);
  void setMass(float m);
  // FreezeAll and the single freezes, each settable and clearable.
  void setConstraints(Constraints c);
  Constraints constraints() const;

  BodyId id() const { return id_; }

 protected:
  void OnAttach() override;
  void OnActiveChanged() override;
  void OnTransformChanged() override;
  void OnRemove() override;
  void OnFieldsLoaded() override;

 private:
  friend class PhysicsSystem;
  friend class Collider;
  BodyId id_;
  bool transformDirty_ = false;
  bool writingBack_ = false;
};

struct RaycastHit2D {
  Collider* collider = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  float fraction = 0;
  GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
  explicit operator bool() const { return collider != nullptr; }
};

// The engine's physics subsystem: owns the Box2D world of the running scene.
class PhysicsSystem : public WorldSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  static PhysicsSystem* Current();

  PhysicsWorld& world() { return *physics_; }
  void FixedStep(World& world) override;
  void BeforeSceneUnload(World&) override {}
  // Every scene starts from a new physics world, whatever scenes came before it.
  void AfterSceneUnload(World&) override { physics_->Restart(); }

  // Layer collisions from project settings.
  void SetLayersCollide(int a, int b, bool collide) { physics_->SetLayersCollide(a, b, collide); }

  // Moves bodies to where their objects were put since the last step, so queries see them.
  void FlushTransforms() { SyncTransforms(); }

  // Engine internals.
  void MarkDirty(Collider* c);
  void MarkDirty(Rigidbody* b);
  void Forget(Collider* c);
  void Forget(Rigidbody* b);
  void AddBody(Rigidbody* b);

 private:
  void SyncTransforms();
  void WriteBack();
  void Dispatch();

  std::unique_ptr<PhysicsWorld> physics_;
  std::vector<Collider*> dirtyColliders_;
  std::vector<Rigidbody*> dirtyBodies_;  // moved through their transform since the last sync
  std::vector<Rigidbody*> bodies_;
};

// Queries, as game code calls them. Masks are layer bit masks (World::GetMask).
namespace Physics2D {
RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask);
Collider* OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask);
int OverlapCircleCount(Vec2 center, float radius, std::uint32_t layerMask);
// Idempotent; cheap to call every frame.
void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
}  // namespace Physics2D

void RegisterPhysicsComponents();

}  // namespace eng
