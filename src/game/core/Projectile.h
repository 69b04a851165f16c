#pragma once
// A thrown hammer or fireball: a physics body pushed once in the thrower's facing direction. It
// scores against enemies and obstacles, the hammer bouncing off obstacles and the fireball
// burning through them, and it removes itself when it leaves the view or lands on solid ground.
// The object carries the tag "Projectile" (enemies die on it) and a circle collider.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class Projectile : public eng::Behaviour {
 public:
  // --- level data ---
  bool fireball = false;           // set on the fireball, clear on the hammer
  eng::TemplateRef destroyEffect;  // at an obstacle the fireball burns
  eng::TemplateRef valueText;      // score popup there
  const eng::AudioClip* bounceClip = nullptr;

  static void Fields(eng::FieldTable<Projectile>& t);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;

  // Pushes as forces over one physics step (mass 1: 2.4 or 3.2 units/s sideways, 0.7 up).
  static constexpr float kHammerPushX = 120;
  static constexpr float kFireballPushX = 160;
  static constexpr float kPushY = 35;
  // Ground this thin or thinner is a one-way platform the projectile flies over.
  static constexpr float kThinGround = 0.2f;

 private:
  void StopAndBounce(const eng::GameObject& other, bool withSound);
  bool LeavingFloor(const eng::Collider& ground) const;
  void Spend(float delay = 0);

  eng::Rigidbody* rb = nullptr;
  eng::GameObject* player = nullptr;
  eng::Animator* anim = nullptr;
  eng::Camera* mainCamera = nullptr;
  eng::AudioSource* source = nullptr;
  bool spent = false;  // it has hit what it will hit; later contacts in the same step count not
};

}  // namespace game
