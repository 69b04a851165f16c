#include "game/core/PlayerController.h"

#include <cmath>
#include <numbers>

#include "engine/core/FieldCodecs.h"
#include "engine/input/Input.h"
#include "game/core/Assist.h"
#include "game/core/Bindings.h"
#include "game/core/Concealer.h"
#include "game/core/FoodValues.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/Tags.h"
#include "game/core/Touchable.h"

namespace game {

namespace {
// Jump parameters: standing still, and moving (or skating faster than normal).
constexpr float kStandingJumpHeight = 0.35f;
constexpr float kStandingTimeToApex = 0.25f;
constexpr float kMovingJumpHeight = 0.7f;
constexpr float kMovingTimeToApex = 0.35f;
// How fast the remembered speed runs down after the direction is let go, per second.
constexpr float kSpeedDecay = 5;
constexpr float kIceSpeedDecay = 5 * 0.25f;
constexpr float kSprintSpeed = 1.5f;
constexpr float kWalkOffSpeed = 1.5f;  // after the level is cleared
constexpr float kFastSkateSpeed = 1.5f;
constexpr float kSlowSkateSpeed = 0.7f;
}  // namespace

void PlayerController::Fields(eng::FieldTable<PlayerController>& t) {
  t.Field("projectile1", &PlayerController::projectile1);
  t.Field("projectile2", &PlayerController::projectile2);
  t.Field("destroyEffect", &PlayerController::destroyEffect);
  t.Field("value50", &PlayerController::value50);
  t.Field("value100", &PlayerController::value100);
  t.Field("value200", &PlayerController::value200);
  t.Field("jumpSoundLow", &PlayerController::jumpSoundLow);
  t.Field("jumpSoundHigh", &PlayerController::jumpSoundHigh);
  t.Field("collectClip", &PlayerController::collectClip);
  t.Field("shootclip", &PlayerController::shootclip);
  t.Field("tackleClip", &PlayerController::tackleClip);
  t.Field("deathClip", &PlayerController::deathClip);
  t.Field("lifeUpClip", &PlayerController::lifeUpClip);
}

void PlayerController::Awake() {
  // A new player starts a fresh attempt at the level. `input` and `velocity` are left alone: the
  // first frame overwrites the input, and a fall carried over is stopped by the ground.
  RunState& run = Run();
  run.decreaseVitality = true;
  run.eggplantActive = false;
  run.levelCleared = false;
  run.isDead = false;
  run.skating = false;
  run.vitalityCount = 11;
  run.flags.protectPlayer = false;
  run.flags.doublePoints = false;
  run.flags.enableBonusStage = false;
}

void PlayerController::Start() {
  Bindings::Load();
  eng::GameObject& self = gameObject();
  source = self.Get<eng::AudioSource>();
  collider = self.Get<eng::BoxCollider>();
  anim = self.Get<eng::Animator>();
  sprite = self.Get<eng::SpriteRenderer>();
  controller = self.Get<Controller2D>();
  auto missing = [&](const char* what) {
    eng::LogLevelDataError("player \"" + self.name() + "\": PlayerController needs " + what +
                           " on the same object");
  };
  if (!controller) missing("a Controller2D; it will not move");
  if (!collider) missing("a BoxCollider");
  if (!anim) missing("an Animator");
  if (!source) missing("an AudioSource");
  auto noTemplate = [&](const eng::TemplateRef& ref, const char* field) {
    if (ref.empty())
      eng::LogLevelDataError("player \"" + self.name() + "\": PlayerController." + field +
                             " is not set; that object will not appear");
  };
  noTemplate(projectile1, "projectile1");
  noTemplate(projectile2, "projectile2");
  noTemplate(destroyEffect, "destroyEffect");
  noTemplate(value50, "value50");
  noTemplate(value100, "value100");
  noTemplate(value200, "value200");
  // A level begins with the weapon and the rings last saved (none when there is no save yet),
  // so a continued game or a restart counts on from the checkpoint, as the game in play does.
  auto saved = SaveData::LoadGame();
  Run().projectileNo = saved ? Weapon{saved->projectileNo} : Weapon::None;
  Run().flags.ringCount = saved ? saved->ringCount : 0;
}

void PlayerController::Update() {
  UpdateJumpPhysics();
  ReadInput();
  if (!Run().isDead) SetJumpParametersAndFacing();
  LandOrHitCeiling();
  JumpRequest();
  SpeedSettings();
  HorizontalSpeed();
  ApplyGravityAndMove();
  Animations();
  ShootSettings();
  VitalitySettings();
  LifeSettings();
  Blink();
  Glow();
}

// ---------------------------------------------------------------- movement step

void PlayerController::UpdateJumpPhysics() {
  // From the parameters in force at the start of the frame: a jump pressed together with a
  // direction from standing still uses the standing jump speed.
  gravity = -2 * maxJumpHeight / (timeToJumpApex * timeToJumpApex);
  maxJumpVelocity = std::fabs(gravity) * timeToJumpApex;
}

void PlayerController::ReadInput() {
  RunState& run = Run();
  if (tackled) {
    run.skating = false;  // a knock-back costs the skateboard
    return;
  }
  if (run.isDead) return;
  run.input = {Bindings::Horizontal(), eng::Input::GetAxisRaw("Vertical")};
  if (run.skating) run.input.x = 1;
}

void PlayerController::SetJumpParametersAndFacing() {
  RunState& run = Run();
  if (run.skating) {
    Face(1);
    if (moveSpeed == 1)
      SetJumpParameters(kStandingJumpHeight, kStandingTimeToApex);
    else
      SetJumpParameters(kMovingJumpHeight, kMovingTimeToApex);
  } else if (run.input.x != 0) {
    SetJumpParameters(kMovingJumpHeight, kMovingTimeToApex);
    oldVelocityX = run.velocity.x;
    if (!run.levelCleared) Face(run.input.x);
  } else if (!tackled) {
    SetJumpParameters(kStandingJumpHeight, kStandingTimeToApex);
    // After letting go the speed runs down from the remembered one: quickly on the ground, slowly
    // on ice, so the player slides.
    float decay = inIceZone ? kIceSpeedDecay : kSpeedDecay;
    accelerationTimeGrounded = inIceZone ? 0.5f : 0.3f;
    run.velocity.x = oldVelocityX;
    oldVelocityX = eng::MoveTowards(oldVelocityX, 0, decay * eng::Time::deltaTime());
  }
}

void PlayerController::LandOrHitCeiling() {
  if (!Floor() && !Ceiling()) return;
  if (!tackled && !Run().isDead) Run().velocity.y = 0;
  if (tackleJump) {
    tackled = false;
    tackleJump = false;
  }
  if (anim) anim->SetBool("jumping", false);
}

void PlayerController::JumpRequest() {
  if (!Bindings::Down(Action::Jump)) return;
  if (Floor()) {
    if (anim) anim->SetBool("jumping", true);
    Run().velocity.y = maxJumpVelocity;
    PlayOnce(maxJumpHeight > 0.5f ? jumpSoundHigh : jumpSoundLow);
  }
  // Seen once, so a press in the air is dropped rather than kept for the landing.
  Bindings::Take(Action::Jump);
}

void PlayerController::SpeedSettings() {
  if (Run().skating) {
    bool slow = false;
    if (Floor()) {
      if (Bindings::Held(Action::Right)) {
        moveSpeed = kFastSkateSpeed;
      } else if (Bindings::Held(Action::Left)) {
        moveSpeed = kSlowSkateSpeed;
        slow = true;
      } else {
        moveSpeed = 1;
      }
    }
    if (anim) anim->SetBool("slowSkating", slow);
  } else if (Bindings::Held(Action::Throw)) {
    moveSpeed = kSprintSpeed;
    if (anim) anim->setSpeed(2);
  } else if (Floor()) {
    // In the air the last speed stays, so a sprint jump keeps its speed.
    moveSpeed = 1;
    if (anim) anim->setSpeed(1);
  }
}

void PlayerController::HorizontalSpeed() {
  RunState& run = Run();
  if (!tackled && !run.levelCleared) {
    float target = run.input.x * moveSpeed;
    float smoothTime = Floor() ? accelerationTimeGrounded : accelerationTimeAirborne;
    run.velocity.x = eng::SmoothDamp(run.velocity.x, target, velocityXSmoothing, smoothTime,
                                     eng::Time::deltaTime());
  } else if (run.levelCleared) {
    // The level is over: walk off to the right, even out of a knock-back.
    Face(1);
    run.velocity.x = kWalkOffSpeed;
  }
  // Tackled: the knock-back speed stays as it was set.
}

void PlayerController::ApplyGravityAndMove() {
  float dt = eng::Time::deltaTime();
  Run().velocity.y += gravity * dt;
  if (controller) controller->Move(Run().velocity * dt, false);
}

void PlayerController::Animations() {
  if (!anim) return;
  anim->SetBool("walking", Run().input.x != 0 || Run().levelCleared);
  anim->SetBool("shooting", shooting);
  anim->SetBool("tackled", tackled);
  anim->SetBool("skating", Run().skating);
}

void PlayerController::ShootSettings() {
  RunState& run = Run();
  if (Bindings::Down(Action::Throw)) {
    if (run.projectileNo == Weapon::None) {
      Bindings::Take(Action::Throw);
    } else if (!run.isDead) {
      // The count is last frame's, which already includes a throw made then.
      if (canShoot && projectileCount <= 1) {
        StartSequence("Shoot", Shoot());
        canShoot = false;
      }
      Bindings::Take(Action::Throw);
    }
    // Dead: a touch press stays untaken, without effect, until the next level resets it.
  }
  // A tag index, not a scene scan; includes a projectile thrown just now.
  projectileCount = gameObject().world().CountWithTag(tags::kProjectile);
}

void PlayerController::VitalitySettings() {
  RunState& run = Run();
  // Assist mode can hold the timed drain; food and tackles still move the meter.
  if (run.decreaseVitality && !run.levelCleared && !Assist::DrainHeld()) {
    if (vitalityDuration > 0) {
      vitalityDuration -= eng::Time::deltaTime();
    } else {
      run.vitalityCount -= 1;
      vitalityDuration = run.eggplantActive ? 1.0f : 3.0f;
    }
  }
  // Exhaustion: the one death that does not cost a life.
  if (run.vitalityCount <= 0 && !run.isDead) Die("death", false);
}

void PlayerController::LifeSettings() {
  if (extraLife.Check(Run().score)) {
    Run().lifeCount = eng::AddClamped(Run().lifeCount, 1);
    PlayOnce(lifeUpClip);
  }
}

void PlayerController::Blink() {
  if (blinkLeft <= 0) return;
  blinkLeft -= eng::Time::deltaTime();
  // Frame steps land exactly on the half cycles; the allowance makes them fall the same way on
  // every run, whatever the rounding.
  constexpr float kSlack = 1e-4f;
  if (blinkLeft <= kSlack || Run().isDead) {
    blinkLeft = 0;
    blinkHidden = false;
  } else {
    // Shown first, so the knock-back opens on the recoil pose.
    const float elapsed = kBlinkSeconds - blinkLeft + kSlack;
    blinkHidden = int(elapsed / (kBlinkPeriod / 2)) % 2 == 1;
  }
  if (sprite) sprite->color.a = blinkHidden ? 0.0f : 1.0f;
}

void PlayerController::Glow() {
  if (!Run().flags.protectPlayer || Run().isDead) {
    glowTime = 0;
    glowAlpha = 0;
  } else {
    // Opens fully lit, then breathes between 0.7 and 1 so it reads as magic, not as a frame.
    const float phase = glowTime / kGlowPeriod * 2 * std::numbers::pi_v<float>;
    glowAlpha = 0.85f + 0.15f * std::cos(phase);
    glowTime += eng::Time::deltaTime();
  }
  if (sprite) sprite->halo = {1.0f, 0.82f, 0.15f, glowAlpha};
}

// ---------------------------------------------------------------- contacts and sequences

void PlayerController::OnTriggerEnter(eng::Collider& other) {
  // Deaths by "Borders" leave the collider on and the player falling: without this a second
  // strip or an enemy on the way down would take another life.
  RunState& run = Run();
  if (run.isDead) return;
  eng::GameObject& object = other.gameObject();
  const std::string& tag = object.tag();
  const bool protectedByFairy = run.flags.protectPlayer;
  const bool wasSkating = run.skating;

  if (tag == tags::kObstacle) {
    // An obstacle tackles; one with contact rules of its own (a boulder) kills unless ridden.
    const Touchable* deadly = object.Get<Touchable>();
    if (!deadly) {
      if (!protectedByFairy) {
        Tackle();
        if (auto* hidden = object.Get<Concealer>(); hidden && hidden->Reveal()) BreakObject(object);
      }
    } else if (run.skating) {
      Tackle();
    } else if (!protectedByFairy) {
      Die(deadly->deathTrigger, true);
    }
    // A skateboard or the fairy smashes the obstacle, even through a tackle.
    if (wasSkating || protectedByFairy) {
      run.score = eng::AddClamped(run.score, 100);
      Popup(value100, object.position());
      BreakObject(object);
    }
  } else if (tag == tags::kHammer) {
    run.projectileNo = Weapon::Hammer;
    PlayOnce(collectClip);
    gameObject().world().Destroy(&object);
  } else if (tag == tags::kFireball) {
    run.projectileNo = Weapon::Fireball;
    PlayOnce(collectClip);
    gameObject().world().Destroy(&object);
  } else if (tag == tags::kSkateboard) {
    run.skating = true;
    gameObject().world().Destroy(&object);
  } else if (tag == tags::kEnemy) {
    // The enemy says what it is worth and how it kills.
    const ContactRules rules = ContactRulesOf(object);
    if (run.skating || protectedByFairy) {
      if (run.skating) {
        // Riding over an enemy is a hop without harm: no sound, no vitality lost.
        tackled = true;
        run.input.x = 0;
        run.velocity = {facing(), 3, 0};
        StartSequence("TackleDelay", TackleDelay());
      }
      if (rules.breaksOnTouch) {
        run.score = eng::AddClamped(run.score, rules.touchPoints);
        Popup(PopupFor(rules.touchPoints), object.position());
        BreakObject(object);
      }
    } else {
      Die(rules.deathTrigger, true);
    }
  } else if (tag == tags::kFruit) {
    // The fruit plays its own sound.
    if (source) source->Stop();
  } else if (tag == tags::kBorders) {
    // Falling out of the level: no animation, the player keeps falling under gravity.
    run.isDead = true;
    run.lifeCount -= 1;
    PlayOnce(deathClip);
  }
}

void PlayerController::OnTriggerStay(eng::Collider& other) {
  if (other.gameObject().tag() == tags::kIceZone) inIceZone = true;
}

void PlayerController::OnTriggerExit(eng::Collider& other) {
  if (other.gameObject().tag() == tags::kIceZone) inIceZone = false;
}

eng::Sequence PlayerController::TackleDelay() {
  co_await eng::WaitSeconds(0.2f);
  tackleJump = true;
}

eng::Sequence PlayerController::DeathJump() {
  // Jump height 0 means no gravity: the body hops up and hangs before it drops out of the level.
  maxJumpHeight = 0;
  Run().velocity.y = 1.5f;
  co_await eng::WaitSeconds(0.2f);
  Run().velocity.y = 0;
  co_await eng::WaitSeconds(0.5f);
  maxJumpHeight = kMovingJumpHeight;
}

eng::Sequence PlayerController::Shoot() {
  if (Run().projectileNo == Weapon::Hammer || Run().projectileNo == Weapon::Fireball) {
    const eng::TemplateRef& weapon =
        Run().projectileNo == Weapon::Hammer ? projectile1 : projectile2;
    // From the middle of the body: the hero's origin is at its feet, and a throw from there
    // would start inside the floor and be spent on it at once.
    eng::Vec2 at = gameObject().position();
    if (auto* body = gameObject().Get<eng::BoxCollider>()) at.y = body->bounds().Center().y;
    if (!weapon.empty()) gameObject().world().Instantiate(weapon, {at.x, at.y + 0.05f});
  }
  shooting = true;
  PlayOnce(shootclip);
  co_await eng::WaitSeconds(0.1f);
  shooting = false;
  co_await eng::WaitSeconds(0.02f);
  canShoot = true;
}

// ---------------------------------------------------------------- helpers

float PlayerController::facing() const {
  return eng::Sign(gameObject().localScale().x);
}

void PlayerController::Tackle() {
  tackled = true;
  PlayOnce(tackleClip);
  Run().input.x = 0;
  Run().vitalityCount -= FoodValues::kTackleCost;
  Run().velocity = {facing(), 3, 0};  // a hop in the facing direction
  StartSequence("TackleDelay", TackleDelay());
  blinkLeft = kBlinkSeconds;
}

void PlayerController::Crush() {
  if (!Run().isDead) Die("death", true);
}

void PlayerController::Die(std::string_view trigger, bool costsLife) {
  RunState& run = Run();
  run.isDead = true;
  if (costsLife) run.lifeCount -= 1;
  PlayOnce(deathClip);
  run.input.x = 0;
  run.velocity.x = 0;
  StartSequence("DeathJump", DeathJump());
  if (anim) anim->SetTrigger(trigger);
  // The death pose and its flash show whole, never half hidden by a blink.
  blinkLeft = 0;
  blinkHidden = false;
  if (sprite) sprite->color.a = 1;
  // Out of the level: no more contacts, and rays that hit nothing.
  if (collider) collider->setEnabled(false);
  if (controller) controller->collisionMask.value = 0;
}

void PlayerController::BreakObject(eng::GameObject& object) {
  if (object.destroyed()) return;  // broken once already in this contact
  eng::World& world = gameObject().world();
  if (!destroyEffect.empty())
    if (auto* effect = world.Instantiate(destroyEffect, object.position()))
      world.Destroy(effect, 0.5f);
  world.Destroy(&object);
}

const eng::TemplateRef& PlayerController::PopupFor(int points) const {
  if (points >= 200) return value200;
  if (points >= 100) return value100;
  return value50;
}

void PlayerController::Popup(const eng::TemplateRef& popup, eng::Vec2 at) {
  if (!popup.empty()) gameObject().world().Instantiate(popup, at);
}

void PlayerController::SetJumpParameters(float height, float timeToApex) {
  maxJumpHeight = height;
  timeToJumpApex = timeToApex;
}

void PlayerController::Face(float direction) {
  gameObject().setLocalScale({direction, 1});
}

bool PlayerController::Floor() const {
  return controller && controller->collisions.below;
}

bool PlayerController::Ceiling() const {
  return controller && controller->collisions.above;
}

void PlayerController::PlayOnce(const eng::AudioClip* clip) {
  if (source && clip) source->PlayOneShot(clip);
}

}  // namespace game
