#pragma once
// The base of the ordinary enemies. It runs the steps every kind shares and calls the kind's own
// in between: on start it fetches the components and checks the level data, then StartKind; every
// frame it wakes a kind that waits to be seen once the enemy scrolls into the camera view from the
// right (CheckPlayer), then UpdateKind; a thrown weapon (tag "Projectile") entering the enemy's
// trigger calls OnWeaponHit, then the common death (Death): the enemy loses its collider, is
// thrown up and away from the player, plays its death sound and animation, and is removed 3 s
// later; a shell takes the first such hit. Harm to the player and the points are the player's and
// the weapon's business, read from the contact rules every enemy carries (Touchable).
//
// The object carries the tag "Enemy", sits on the layer "Enemy", and has a Rigidbody, a
// BoxCollider, an Animator and an AudioSource, fetched on start.
#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/Touchable.h"

namespace game {

class EnemyController : public Touchable {
 public:
  // --- own components, fetched on start ---
  eng::Rigidbody* rb = nullptr;
  eng::BoxCollider* collider = nullptr;
  eng::Animator* anim = nullptr;
  eng::AudioSource* source = nullptr;
  // Set once the enemy has entered the view; never cleared.
  bool allowMovement = false;

  // --- level data ---
  const eng::AudioClip* clip = nullptr;  // death sound
  float moveSpeed = 0;                   // per second or per step, as each kind says; 0 at death
  // Faster than any kind means to go, in either unit: four view widths a second.
  static constexpr float kMaxMoveSpeed = 20;
  bool deathJumpOnlyY = false;     // the death throw goes straight up
  bool reverseLocalScale = false;  // mirrored on death by the side the player is on
  bool hasShell = false;           // the first deadly hit only breaks the shell
  bool enterMinBounds = false;     // wake when the left edge shows, not the right edge

  // Death throw forces, over one physics step: with mass 1, (±1.4, 2) or (0, 3) units/s.
  static constexpr float kThrowAwayX = 70;
  static constexpr float kThrowAwayY = 100;
  static constexpr float kThrowUpY = 150;
  static constexpr float kRemovalDelay = 3;

  template <class C>
  static void EnemyFields(eng::FieldTable<C>& t) {
    ContactFields(t);
    t.Field("clip", &EnemyController::clip);
    t.Field("moveSpeed", &EnemyController::moveSpeed);
    t.Field("deathJumpOnlyY", &EnemyController::deathJumpOnlyY);
    t.Field("reverseLocalScale", &EnemyController::reverseLocalScale);
    t.Field("hasShell", &EnemyController::hasShell);
    t.Field("enterMinBounds", &EnemyController::enterMinBounds);
  }
  static void Fields(eng::FieldTable<EnemyController>& t) { EnemyFields(t); }

  // The components are taken at creation too, so a hit before the first frame finds them.
  void Awake() override;
  // The shared start, then StartKind.
  void Start() final;
  // The wake-up test for kinds that wait to be seen, then UpdateKind.
  void Update() final;
  // Thrown weapons kill: OnWeaponHit, then Death.
  void OnTriggerEnter(eng::Collider& other) final;
  // Alive, awake and the shell; kinds add their own state.
  bool TraceState(nlohmann::json& entry) const override;

  // The wake-up test: sets allowMovement once the enemy's edge is in view.
  void CheckPlayer();
  // A deadly hit: breaks the shell if there is one, else the common death. The hitting collider
  // is not read.
  void Death(eng::Collider& hit);

  // Dying or dead: the collider is off and removal is on its way.
  bool dead() const { return dead_; }

 protected:
  // What a kind adds to the shared steps. The base's part has run when they are called.
  virtual void StartKind() {}
  virtual void UpdateKind(float /*dt*/) {}
  // A thrown weapon has entered the trigger; Death follows.
  virtual void OnWeaponHit() {}

  // Set by kinds that stay still until they scroll into view (CheckPlayer every frame). The
  // others have triggers of their own (the player's distance, a line crossed, the first frame)
  // and stay "not awake" for the trace.
  bool wakesInView = false;

  static bool IsProjectile(const eng::Collider& other);
  // The object tagged "Player", or null (then logged once).
  eng::GameObject* Player();

 private:
  void FetchComponents();

  bool dead_ = false;
  bool warnedNoPlayer_ = false;
};

}  // namespace game
