/*
 * Leaps once when a circle test finds the player in reach, then lets ground contacts schedule
 * further leaps through timed sequences. The flag jumped links the two: UpdateKind sets it with
 * the first leap, and OnCollisionEnter needs it before starting Jump or JumpReverse, so a frog
 * with canJump off never gets going. Leap does the pushing for both paths and notes the physics
 * step for the landing code.
 */
#include "game/enemies/Frog.h"

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodecs.h"
#include "game/core/Tags.h"
#include "game/enemies/LandingListener.h"

namespace game {

void Frog::Fields(eng::FieldTable<Frog>& t) {
  EnemyFields(t);
  t.Field("canJump", &Frog::canJump);
  t.Field("reverseFrog", &Frog::reverseFrog);
}

void Frog::StartKind() {
  player = Player();
  playerMask = gameObject().world().GetMask({layers::kPlayer});
  if (!hasShell && anim) anim->SetTrigger("damage");
  jumped = false;
}

void Frog::UpdateKind(float /*dt*/) {
  if (!canJump || !player || !rb) return;
  const eng::Vec2 p = gameObject().position();
  if (!eng::Physics2D::OverlapCircle(p, kReach, playerMask)) return;
  if (anim && anim->IsInState("FrogDeath")) return;
  if (jumped) return;
  if (reverseFrog) {
    // A reverse frog at x = 3 holds until the player is beyond 3.5; jumped stays false, so the
    // test repeats next frame.
    if (player->position().x <= p.x + kReverseMargin) return;
    Leap(kReverseLeap);
  } else {
    Leap(kLeap);
  }
  jumped = true;
}

void Frog::OnCollisionEnter(const eng::Collision& collision) {
  if (!collision.gameObject || !IsGround(*collision.gameObject)) return;
  if (anim) anim->SetBool("grounded", true);
  // The level's ground does not grip (no friction), so the landing itself ends the leap, but not
  // one pushed in this very step: that leap starts here.
  if (rb && leapStep_ != eng::Time::fixedStepCount()) rb->setVelocity({0, rb->velocity().y});
  Landed();
  if (!jumped || !player) return;
  const float px = player->position().x;
  const float x = gameObject().position().x;
  if (reverseFrog && px > x)
    StartSequence("JumpReverse", JumpReverse());
  else if (!reverseFrog && px < x)
    StartSequence("Jump", Jump());
}

void Frog::OnCollisionExit(const eng::Collision& collision) {
  if (!collision.gameObject || !IsGround(*collision.gameObject)) return;
  if (canJump && anim) anim->SetBool("grounded", false);
}

void Frog::Leap(eng::Vec2 push) {
  if (!rb) return;
  rb->AddForce(push);
  // The force acts in the coming step: called at count 41 this stores 42, so a ground contact at
  // 42 keeps the sideways speed and one at 43 ends it.
  leapStep_ = eng::Time::fixedStepCount() + 1;
}

void Frog::Landed() {
  ++landings_;
  for (eng::GameObject* child : gameObject().children())
    for (const auto& component : child->components())
      if (auto* listener = dynamic_cast<LandingListener*>(component.get()))
        listener->OnCarrierLanded(gameObject(), landings_);
}

// Runs before Death clears hasShell, so the flag still shows whether this hit takes the shell.
void Frog::OnWeaponHit() {
  if (hasShell && anim) anim->SetTrigger("damage");  // the shell comes off
  // A leap still waiting would otherwise add its push to the death throw.
  StopSequence("Jump");
  StopSequence("JumpReverse");
}

bool Frog::TraceState(nlohmann::json& entry) const {
  EnemyController::TraceState(entry);
  entry["jumped"] = jumped;
  entry["landings"] = landings_;
  return true;
}

eng::Sequence Frog::Jump() {
  co_await eng::WaitSeconds(0.5f);
  Leap(kLeap);
}

eng::Sequence Frog::JumpReverse() {
  co_await eng::WaitSeconds(0.2f);
  Leap(kReverseLeap);
}

}  // namespace game
