#pragma once
// The player: walking, sprinting, sliding on ice, skating, jumping, being knocked back, walking
// off after the level is cleared and falling after death, moved each frame through its
// Controller2D. Its object carries the tag "Player", sits on the layer "Player", faces left or
// right through the sign of its scale x, and has a BoxCollider, an AudioSource, an Animator and a
// Controller2D.
//
// What it shares with the level's other behaviours (its speed, lives, score, the weapon held) is
// the run state (RunState.h), which outlives it.
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/Controller2D.h"
#include "game/core/ExtraLifeRule.h"
#include "game/core/Vec3.h"

namespace game {

class PlayerController : public eng::Behaviour {
 public:
  // --- level data ---
  eng::TemplateRef projectile1;  // thrown hammer
  eng::TemplateRef projectile2;  // thrown fireball
  eng::TemplateRef destroyEffect;
  eng::TemplateRef value50;
  eng::TemplateRef value100;
  eng::TemplateRef value200;
  const eng::AudioClip* jumpSoundLow = nullptr;
  const eng::AudioClip* jumpSoundHigh = nullptr;
  const eng::AudioClip* collectClip = nullptr;
  const eng::AudioClip* shootclip = nullptr;
  const eng::AudioClip* tackleClip = nullptr;
  const eng::AudioClip* deathClip = nullptr;
  const eng::AudioClip* lifeUpClip = nullptr;

  static void Fields(eng::FieldTable<PlayerController>& t);

  void Awake() override;
  void Start() override;
  void Update() override;
  // What touching a tagged object does: a tackle, a death, points, a break or a pick-up. A dead
  // player touches nothing more, so a fall through two "Borders" strips costs one life.
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  // Timed sequences, started by name ("TackleDelay", "DeathJump") by the contact rules.
  // TackleDelay: the knock-back may end at the first floor or ceiling contact 0.2 s from now.
  eng::Sequence TackleDelay();
  // DeathJump: a 0.3 unit hop, a 0.5 s hang, then the fall out of the level.
  eng::Sequence DeathJump();
  // Shoot: throws the weapon held, then 0.1 s of throwing and 0.02 s before the next throw.
  eng::Sequence Shoot();

  // Read by tests and the HUD: the throw is ready, the throw animation runs, knocked back.
  bool readyToShoot() const { return canShoot; }
  bool isShooting() const { return shooting; }
  bool isTackled() const { return tackled; }
  // After a tackle the hero blinks for kBlinkSeconds: drawn and hidden in turn, kBlinkPeriod a
  // cycle. Only the drawing changes; contacts go on as before.
  static constexpr float kBlinkSeconds = 1.0f;
  static constexpr float kBlinkPeriod = 0.1f;
  bool isBlinking() const { return blinkLeft > 0; }
  float blinkSecondsLeft() const { return blinkLeft; }
  // False in the hidden half of a blink.
  bool isDrawn() const { return !blinkHidden; }
  // While the fairy guards the hero its outline glows gold, pulsing kGlowPeriod a cycle; this is
  // the ring's opacity, 0 when it is not lit.
  static constexpr float kGlowPeriod = 0.5f;
  float protectionGlow() const { return glowAlpha; }
  // +1 facing right, −1 facing left (a scale x of 0 counts as right).
  float facing() const;

  // Caught between a moving platform and solid ground, with no way out: a death that costs a
  // life, whatever protects the hero from enemies. Called by the platform that squeezes.
  void Crush();

 private:
  // The movement step, in order.
  void UpdateJumpPhysics();
  void ReadInput();
  void SetJumpParametersAndFacing();
  void LandOrHitCeiling();
  void JumpRequest();
  void SpeedSettings();
  void HorizontalSpeed();
  void ApplyGravityAndMove();
  void Animations();
  // Throwing.
  void ShootSettings();
  // The vitality meter and the extra-life rule.
  void VitalitySettings();
  void LifeSettings();
  // The blink after a tackle, on the sprite's alpha.
  void Blink();
  // The protection glow, on the sprite's halo.
  void Glow();

  void SetJumpParameters(float height, float timeToApex);
  void Face(float direction);
  bool Floor() const;
  bool Ceiling() const;
  void PlayOnce(const eng::AudioClip* clip);
  // The contact rules' shared steps.
  void Tackle();
  void Die(std::string_view trigger, bool costsLife);
  void BreakObject(eng::GameObject& object);
  void Popup(const eng::TemplateRef& popup, eng::Vec2 at);
  // The score popup that shows so many points (50, 100 or 200).
  const eng::TemplateRef& PopupFor(int points) const;

  // Jump apex height and time for the next jump; they also set gravity.
  float maxJumpHeight = 0.35f;
  float timeToJumpApex = 0.25f;
  float accelerationTimeAirborne = 0.2f;
  float accelerationTimeGrounded = 0.01f;
  float moveSpeed = 1;
  float gravity = 0;  // recomputed every frame
  float maxJumpVelocity = 0;
  float oldVelocityX = 0;  // speed of the last frame with input; decays after release
  float velocityXSmoothing = 0;
  Controller2D* controller = nullptr;
  eng::Animator* anim = nullptr;
  bool tackled = false;
  bool tackleJump = false;
  bool canShoot = true;
  bool shooting = false;
  bool inIceZone = false;
  int projectileCount = 0;
  eng::BoxCollider* collider = nullptr;
  eng::AudioSource* source = nullptr;
  eng::SpriteRenderer* sprite = nullptr;
  float blinkLeft = 0;
  bool blinkHidden = false;
  float glowTime = 0;
  float glowAlpha = 0;
  float vitalityDuration = 3;
  ExtraLifeRule extraLife;
};

}  // namespace game
