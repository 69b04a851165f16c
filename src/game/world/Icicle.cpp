/*
 * Keeps an icicle hanging until a downward ray meets the player, then hands it over to physics.
 * Start fetches the parts and makes the body kinematic; Update casts the ray each frame until the
 * drop. Ground contact or a projectile's trigger ends in Shatter, which takes effect once and also
 * stops Update's checks.
 */
#include "game/world/Icicle.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "game/core/Tags.h"
#include "game/world/ItemSteps.h"

namespace game {

void Icicle::Fields(eng::FieldTable<Icicle>& t) {
  t.Field("idle", &Icicle::idle);
  t.Field("cracked", &Icicle::cracked);
}

void Icicle::Start() {
  eng::GameObject& self = gameObject();
  rb = self.Get<eng::Rigidbody>();
  renderer = self.Get<eng::SpriteRenderer>();
  if (!rb) eng::LogLevelDataError("icicle \"" + self.name() + "\": Icicle needs a Rigidbody");
  if (renderer && idle) renderer->sprite = idle;
  if (rb) rb->setType(eng::BodyType::Kinematic);
  playerMask = self.world().GetMask({layers::kPlayer});
}

void Icicle::Update() {
  if (dropped || broken || !rb) return;
  const eng::Vec2 at = gameObject().position() + kRayOffset;
  // With the icicle at height 10 the ray runs from 10.2 down to 5.2.
  if (eng::Physics2D::Raycast(at, {0, -1}, kRayLength, playerMask)) {
    rb->setType(eng::BodyType::Dynamic);
    dropped = true;
  }
}

void Icicle::OnCollisionEnter(const eng::Collision& collision) {
  if (collision.gameObject && item::IsGround(*collision.gameObject)) Shatter();
}

void Icicle::OnTriggerEnter(eng::Collider& other) {
  if (other.gameObject().tag() == tags::kProjectile) Shatter();
}

void Icicle::Shatter() {
  if (broken) return;
  broken = true;
  eng::GameObject& self = gameObject();
  if (rb) {
    rb->setVelocity({0, 0});
    rb->setConstraints(eng::kFreezeAll);
  }
  if (auto* own = self.Get<eng::Collider>()) own->setEnabled(false);
  if (renderer && cracked) renderer->sprite = cracked;
  // The delay keeps the cracked sprite in view for half a second.
  self.world().Destroy(&self, kShatterTime);
}

}  // namespace game
