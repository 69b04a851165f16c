/*
 * Runs the chaser through phases kept in flags: waiting, with sprite and collider off, while a ray
 * near the marker looks for the player; then running right; then dying. The first weapon hit sets
 * damaged and starts IncreaseSpeed to end the stun; the second stops that sequence, throws the
 * body up and starts Gamepad for the drop. Update moves the object by speed on each frame in play,
 * so setting speed to 0 is what halts the run.
 */
#include "game/enemies/Coyote.h"

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodecs.h"
#include "game/core/Tags.h"

namespace game {

void Coyote::Fields(eng::FieldTable<Coyote>& t) {
  ContactFields(t);
  t.Field("gamepad", &Coyote::gamepad);
  t.Field("clip", &Coyote::clip);
  t.Field("disableGamepad", &Coyote::disableGamepad);
}

void Coyote::Start() {
  eng::GameObject& self = gameObject();
  enableCol = false;
  anim = self.Get<eng::Animator>();
  renderer = self.Get<eng::SpriteRenderer>();
  collider = self.Get<eng::BoxCollider>();
  rb = self.Get<eng::Rigidbody>();
  source = self.Get<eng::AudioSource>();
  speed = kRunSpeed;
  playerFound = false;
  damaged = false;
  isCreated = false;
  checkPlayer = true;
  playerMask = self.world().GetMask({layers::kPlayer});
  // Out of play until it springs in: it can be neither seen nor touched.
  if (renderer) renderer->setEnabled(false);
  if (collider) collider->setEnabled(false);
  if (self.childCount() == 0)
    eng::LogLevelDataError("coyote \"" + self.name() +
                           "\": needs a marker as its first child; it will never come");
  if (!disableGamepad && gamepad.empty())
    eng::LogLevelDataError("coyote \"" + self.name() + "\": gamepad is not set");
}

void Coyote::Update() {
  eng::GameObject& self = gameObject();
  if (checkPlayer && self.childCount() > 0) {
    const eng::Camera* camera = eng::Camera::main();
    eng::GameObject* marker = self.GetChild(0);
    if (camera && marker) {
      const float left = camera->ScreenToWorld({0, 0}).x;
      const eng::Vec2 origin = marker->position() + kMarkerRay;
      if (eng::Physics2D::Raycast(origin, {0, 1}, kMarkerRayLength, playerMask)) {
        marker->SetParent(nullptr, true);  // the spot stays where it was
        // With the view's left edge at x = 12 it enters at 11.5, keeping its own height.
        self.setPosition({left - kEnterLeftOf, self.position().y});
        playerFound = true;
        checkPlayer = false;
      }
    }
  }
  if (!playerFound) return;
  if (!enableCol) {
    if (renderer) renderer->setEnabled(true);
    if (collider && !dying) collider->setEnabled(true);
    enableCol = true;
  }
  self.Translate(eng::Vec2{1, 0} * (speed * eng::Time::deltaTime()));
}

void Coyote::OnTriggerEnter(eng::Collider& other) {
  if (other.gameObject().tag() != tags::kProjectile) return;
  if (!damaged) {
    speed = 0;
    if (anim) {
      anim->SetTrigger("damage");
      anim->setSpeed(0);  // the pose freezes
    }
    StartSequence("IncreaseSpeed", IncreaseSpeed());
    damaged = true;
    return;
  }
  eng::GameObject& self = gameObject();
  // A second hit within the 0.5 s stun finds this sequence still waiting; left alone, it would set
  // the speed back to 2 and the dying coyote would run on.
  StopSequence("IncreaseSpeed");
  if (source && clip) source->PlayOneShot(clip);
  speed = 0;
  if (anim) anim->setSpeed(0);
  if (rb) rb->setType(eng::BodyType::Dynamic);
  // isCreated keeps the throw and the drop to one time, even if a further hit is reported.
  if (!isCreated) {
    if (rb) {
      rb->setVelocity({0, 0});
      rb->AddForce({0, kThrowUp});
    }
    if (!disableGamepad) StartSequence("Gamepad", Gamepad());
    isCreated = true;
  }
  if (self.childCount() > 0)
    if (auto* childBox = self.GetChild(0)->Get<eng::BoxCollider>()) childBox->setEnabled(false);
  dying = true;
  if (collider) collider->setEnabled(false);
  self.setLocalScale({1, -1});  // upside down
  self.world().Destroy(&self, kRemovalDelay);
}

bool Coyote::TraceState(nlohmann::json& entry) const {
  entry["alive"] = !isDead();
  entry["activated"] = inPlay();
  entry["damaged"] = damaged;
  return true;
}

eng::Sequence Coyote::IncreaseSpeed() {
  co_await eng::WaitSeconds(kStun);
  speed = kRunSpeed;
  if (anim) anim->setSpeed(1);
}

eng::Sequence Coyote::Gamepad() {
  // Taken before the wait, because the thrown body moves in the meantime: a death at (10, 1) drops
  // the item at (12, 1.1).
  const eng::Vec2 p = gameObject().position();
  co_await eng::WaitSeconds(0.5f);
  if (!gamepad.empty()) gameObject().world().Instantiate(gamepad, p + kDropOffset);
}

}  // namespace game
