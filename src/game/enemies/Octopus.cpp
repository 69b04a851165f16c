#include "game/enemies/Octopus.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/Tags.h"

namespace game {

void Octopus::Fields(eng::FieldTable<Octopus>& t) {
  EnemyFields(t);
  t.Field("yForce", &Octopus::yForce);
  t.Field("bounceClip", &Octopus::bounceClip);
}

void Octopus::StartKind() {
  playerMask = gameObject().world().GetMask({layers::kPlayer});
  enemyMask = gameObject().world().GetMask({layers::kEnemy});
}

void Octopus::UpdateKind(float /*dt*/) {
  if (anim) {
    if (!hasShell) anim->SetTrigger("damage");  // the shell-less look
    // Rising: the idle state starts over every frame.
    if (collider && collider->enabled() && rb && rb->velocity().y > 0)
      anim->Play(hasShell ? "OctopusIdle0" : "OctopusIdle1", 0);
  }
  if (source) {
    const eng::Vec2 p = gameObject().position();
    // The crowd is counted only when someone is near enough to hear it.
    const bool near = eng::Physics2D::OverlapCircle(p, kHearing, playerMask) != nullptr;
    const bool crowded = near && eng::Physics2D::OverlapCircleCount(p, kCrowd, enemyMask) > 2;
    source->setVolume(near && !crowded ? 1.0f : 0.0f);
  }
}

void Octopus::OnCollisionEnter(const eng::Collision& collision) {
  if (!collision.gameObject || !IsGround(*collision.gameObject)) return;
  if (rb) rb->AddForce({0, yForce});
  if (source && bounceClip) source->PlayOneShot(bounceClip);
}

}  // namespace game
