/*
 * Holds the boulder still until the main camera's view reaches it, then moves it by its transform
 * each frame, while the rigid body takes the upward push at each ground contact.
 */
#include "game/world/Boulder.h"

#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/ItemSteps.h"

namespace game {

void Boulder::Fields(eng::FieldTable<Boulder>&) {}

void Boulder::Start() {
  allowMovement = false;
  eng::GameObject& self = gameObject();
  rb = self.Get<eng::Rigidbody>();
  collider = self.Get<eng::CircleCollider>();
  if (!collider)
    eng::LogLevelDataError("boulder \"" + self.name() + "\": Boulder needs a CircleCollider");
}

void Boulder::Update() {
  eng::GameObject& self = gameObject();
  if (allowMovement) {
    self.Translate({-kRollSpeed * eng::Time::deltaTime(), 0});
    return;
  }
  const eng::Camera* camera = eng::Camera::main();
  if (!camera) return;
  const float viewRight = camera->ViewportToWorld({1, 1}).x;
  // The absolute value keeps a mirrored boulder's radius positive: radius 0.5 at scale -2 gives 1,
  // so a centre at 10 starts rolling once the view's right edge reaches 9.
  const float radius = collider ? collider->radius * std::fabs(self.lossyScale().x) : 0;
  if (self.position().x - radius <= viewRight) allowMovement = true;
}

void Boulder::OnCollisionEnter(const eng::Collision& collision) {
  if (rb && collision.gameObject && item::IsGround(*collision.gameObject)) rb->AddForce(kHop);
}

}  // namespace game
