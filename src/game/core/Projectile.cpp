#include "game/core/Projectile.h"

#include <cmath>

#include "engine/core/FieldCodecs.h"
#include "game/core/PlayerController.h"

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
  player = world.FindWithTag("Player");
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
  const std::string& name = object.name();

  if (tag == "Ground") {
    auto* box = dynamic_cast<eng::BoxCollider*>(&other);
    if (!box) box = object.Get<eng::BoxCollider>();
    float height = box ? box->size.y * std::fabs(object.lossyScale().y) : 0;
    if (height > kThinGround) world.Destroy(&gameObject(), 0.05f);
  } else if (tag.empty() && object.layer() == world.NameToLayer("Ground")) {
    // Painted ground: the level loader makes one box per tile row, each only a tile (0.2) tall,
    // so the height test above would let a throw sink through the floor. Painted planks are
    // tagged "Platform" and never get here.
    world.Destroy(&gameObject(), 0.05f);
  } else if (tag == "Obstacle") {
    if (!fireball) {
      StopAndBounce(object, true);
    } else if (name != "RedFlame") {
      PlayerController::score += 100;
      if (!valueText.empty()) world.Instantiate(valueText, object.position());
      if (!destroyEffect.empty())
        if (auto* effect = world.Instantiate(destroyEffect, object.position()))
          world.Destroy(effect, 0.5f);
      world.Destroy(&object);
      Spend();
    }
  } else if (tag == "Enemy") {
    if (name == "RedFlame" || name == "SnakeProjectile") return;
    if (name == "BossBody") {
      if (fireball)
        Spend();
      else
        StopAndBounce(object, false);
      return;
    }
    // The enemy runs its own death on the tag "Projectile"; the points are awarded here.
    PlayerController::score += 50;
    Spend();
  }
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
