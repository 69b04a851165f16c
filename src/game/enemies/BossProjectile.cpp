#include "game/enemies/BossProjectile.h"

#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"

namespace game {

void BossProjectile::Start() {
  eng::GameObject& self = gameObject();
  anim = self.Get<eng::Animator>();
  rb = self.Get<eng::Rigidbody>();
  if (!rb) eng::LogLevelDataError("boss flame \"" + self.name() + "\": needs a physics body");
  if (rb) rb->setType(eng::BodyType::Kinematic);  // it hangs where it was thrown from
  alive_ += 1;
  counted_ = true;
  StartSequence("StartForce", StartForce());
  self.world().Destroy(&self, kLifetime);
}

eng::Sequence BossProjectile::StartForce() {
  co_await eng::WaitSeconds(kHang);
  if (rb) rb->setType(eng::BodyType::Dynamic);
  if (anim) anim->SetTrigger("big");
  if (rb) rb->AddForce(kLeap);
}

void BossProjectile::OnCollisionEnter(const eng::Collision& collision) {
  if (!collision.gameObject || !IsGround(*collision.gameObject) || !rb) return;
  // Painted ground is one collider for a floor and its walls: a flame that meets a wall side
  // drops along it instead of climbing it bounce by bounce.
  if (collision.contacts[0].normal.y < kFloorNormal) return;
  rb->AddForce(kBounce);
}

void BossProjectile::Update() {
  if (Run().flags.bossHeadDead) gameObject().world().Destroy(&gameObject());
}

void BossProjectile::OnDestroy() {
  if (counted_) alive_ -= 1;
  counted_ = false;
}

}  // namespace game
