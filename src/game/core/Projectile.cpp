#include "game/core/Projectile.h"

#include <cmath>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Math.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"
#include "game/core/Touchable.h"

namespace game {

void Projectile::Fields(eng::FieldTable<Projectile>& t) {
  t.Field("fireball", &Projectile::fireball);
  t.Field("destroyEffect", &Projectile::destroyEffect);
  t.Field("valueText", &Projectile::valueText);
  t.Field("bounceClip", &Projectile::bounceClip);
}

void Projectile::Awake() {
  // Taken at creation: a throw made against an enemy may touch it before its first frame.
  eng::GameObject& self = gameObject();
  source = self.Get<eng::AudioSource>();
  anim = self.Get<eng::Animator>();
  rb = self.Get<eng::Rigidbody>();
}

void Projectile::Start() {
  eng::GameObject& self = gameObject();
  eng::World& world = self.world();
  mainCamera = eng::Camera::main();
  player = world.FindWithTag(tags::kPlayer);
  if (!rb)
    eng::LogLevelDataError("projectile \"" + self.name() +
                           "\": needs a Rigidbody; it will not fly");
  // It faces the way the thrower faces; a scale x of 0 counts as facing right.
  float direction = 1;
  if (player) {
    self.setLocalScale(player->localScale());
    direction = eng::Sign(player->localScale().x);
  }
  float pushX = fireball ? kFireballPushX : kHammerPushX;
  if (rb) rb->AddForce({direction * pushX, kPushY});
}

void Projectile::Update() {
  if (!mainCamera) {
    mainCamera = eng::Camera::main();
    if (!mainCamera) return;
  }
  eng::Vec2 p = gameObject().position();
  float right = mainCamera->ViewportToWorld({1, 1}).x;
  float left = mainCamera->ViewportToWorld({0, 0}).x;
  float bottom = mainCamera->ScreenToWorld({0, 0}).y;
  if (p.x > right || p.x < left || p.y < bottom) gameObject().world().Destroy(&gameObject());
}

void Projectile::OnTriggerEnter(eng::Collider& other) {
  if (spent) return;
  eng::GameObject& object = other.gameObject();
  eng::World& world = gameObject().world();
  const std::string& tag = object.tag();

  if ((tag == tags::kGround || tag.empty()) && LeavingFloor(other)) {
    // Thrown from the hero's feet height, it starts overlapping the floor under the hero.
    return;
  }
  if (tag == tags::kGround) {
    auto* box = dynamic_cast<eng::BoxCollider*>(&other);
    if (!box) box = object.Get<eng::BoxCollider>();
    float height = box ? box->size.y * std::fabs(object.lossyScale().y) : 0;
    if (height > kThinGround) world.Destroy(&gameObject(), 0.05f);
  } else if (tag.empty() && object.layer() == world.NameToLayer(layers::kGround)) {
    // Painted ground: the level loader makes one box per tile row, each only a tile (0.2) tall,
    // so the height test above would let a throw sink through the floor. Painted planks are
    // tagged "Platform" and never get here.
    world.Destroy(&gameObject(), 0.05f);
  } else if (tag == tags::kObstacle) {
    if (!fireball) {
      StopAndBounce(object, true);
    } else if (ContactRulesOf(object).projectileHit != ProjectileHit::PassesThrough) {
      // A flame-named obstacle does not burn.
      Run().score = eng::AddClamped(Run().score, 100);
      if (!valueText.empty()) world.Instantiate(valueText, object.position());
      if (!destroyEffect.empty())
        if (auto* effect = world.Instantiate(destroyEffect, object.position()))
          world.Destroy(effect, 0.5f);
      world.Destroy(&object);
      Spend();
    }
  } else if (tag == tags::kEnemy) {
    // The enemy runs its own death on the tag "Projectile"; the points are awarded here.
    const ContactRules rules = ContactRulesOf(object);
    switch (rules.projectileHit) {
      case ProjectileHit::PassesThrough:
        break;
      case ProjectileHit::Bounces:
        if (fireball)
          Spend();
        else
          StopAndBounce(object, false);
        break;
      case ProjectileHit::Kills:
        Run().score = eng::AddClamped(Run().score, rules.hitPoints);
        Spend();
        break;
    }
  }
}

bool Projectile::LeavingFloor(const eng::Collider& ground) const {
  // Its centre above the floor's top, and not yet thrown (the push comes on start, after the
  // first physics step) or still rising: it is leaving that floor, not landing on it. A wall
  // (centre below its top) or a landing (falling) still stops it.
  const bool rising = !started() || (rb && rb->velocity().y >= 0);
  return rising && gameObject().position().y > ground.bounds().max.y;
}

void Projectile::StopAndBounce(const eng::GameObject& other, bool withSound) {
  if (withSound && source && bounceClip) source->PlayOneShot(bounceClip);
  if (rb) {
    rb->setVelocity({0, 0});
    // Away from what it hit, and up.
    float away = gameObject().position().x > other.position().x ? 20.0f : -20.0f;
    rb->AddForce({away, 50});
  }
  // It then touches nothing more and drops out of the view.
  if (auto* circle = gameObject().Get<eng::CircleCollider>())
    gameObject().world().Destroy(circle, 0.2f);
  if (anim) anim->SetTrigger("stop");
}

void Projectile::Spend(float delay) {
  spent = true;
  gameObject().world().Destroy(&gameObject(), delay);
}

}  // namespace game
