/*
 * Runs a boss fight from flags polled every frame and timed sequences that set them. Update waits
 * for the body to come into view and starts the blinking intro, whose end releases walking and
 * throwing. Move and Throw each clear their own flag when done, and Update then starts them again.
 * The head reports its loss through the run state; from then on Update calls only Beaten, which
 * saves once and starts Death, the sequence that times the exit.
 */
#include "game/enemies/Boss.h"

#include "engine/core/FieldCodecs.h"
#include "engine/platform/Preferences.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/core/Tags.h"
#include "game/enemies/BossHead.h"
#include "game/world/MovingPlatform.h"

namespace game {

namespace {

// Only reports: the fight carries on without the piece, which is why later code tests its pointers
// before use.
void Missing(const eng::GameObject& boss, const std::string& what) {
  eng::LogLevelDataError("boss \"" + boss.name() + "\": " + what);
}

}  // namespace

void Boss::Fields(eng::FieldTable<Boss>& t) {
  t.Field("walk_0", &Boss::walk_0);
  t.Field("walk_1", &Boss::walk_1);
  t.Field("throw_0", &Boss::throw_0);
  t.Field("throw_1", &Boss::throw_1);
  t.Field("moveDelay", &Boss::moveDelay);
  t.Field("throwDelay", &Boss::throwDelay);
  t.Field("isFinalBoss", &Boss::isFinalBoss);
  t.Field("camera", &Boss::camera);
  t.Field("projectile", &Boss::projectile);
  t.Field("value", &Boss::value);
  t.Field("platform", &Boss::platform);
  t.Field("levelClearedClip", &Boss::levelClearedClip);
  t.Field("throwClip", &Boss::throwClip);
}

void Boss::Awake() {
  eng::GameObject& self = gameObject();
  eng::World& world = self.world();
  exitScene = false;
  distanceToTravel = kStep;
  deathPlayed = false;
  // Walking and throwing are held until the intro has blinked.
  isCreated = true;
  canStart = false;
  moved = true;
  source = self.Get<eng::AudioSource>();
  collider = self.Get<eng::BoxCollider>();
  renderer = self.Get<eng::SpriteRenderer>();
  if (!collider) Missing(self, "has no box collider; it cannot tell when it is in view");
  if (!source) Missing(self, "has no audio source; its throws and its defeat are silent");
  if (eng::GameObject* head = self.childCount() > 0 ? self.GetChild(0) : nullptr) {
    headRenderer = head->Get<eng::SpriteRenderer>();
    head_ = eng::MakeRef(head->Get<BossHead>());
    childCollider = head->Get<eng::BoxCollider>();
  } else {
    Missing(self, "needs its head as its first child; it cannot be beaten");
  }
  // Measured once, where the boss was placed; StartFight compares the view with this box.
  if (collider) bounds = collider->bounds();
  if (eng::GameObject* canvas = world.FindByName(names::kCanvas)) save = canvas->Get<SaveManager>();
  if (!save) Missing(self, "no SaveManager on \"Canvas\"; its defeat will not be saved");
  if (projectile.empty()) Missing(self, "projectile is not set; it throws nothing");
  playerOnlyMask_ = world.GetMask({layers::kPlayerOnly});
  groundMask_ = world.GetMask({layers::kGround});
  current_ = this;
}

void Boss::Start() {
  // Taken here rather than at creation, so that a platform set after the spawn counts too.
  if (platform) {
    platformController = platform->Get<MovingPlatform>();
    if (!platformController)
      Missing(gameObject(), "platform \"" + platform->name() + "\" has no MovingPlatform");
  } else {
    Missing(gameObject(), "platform is not set; no platform moves after the fight");
  }
  if (childCollider) childCollider->setEnabled(false);  // the head cannot be hit yet
  // Both renderers start switched off together, so the toggling in DoBlinks keeps body and head in
  // step.
  if (renderer) renderer->setEnabled(false);
  if (headRenderer) headRenderer->setEnabled(false);
  if (renderer && walk_0) renderer->sprite = walk_0;
  if (platformController) platformController->setEnabled(false);  // it stands still
}

void Boss::OnDestroy() {
  // Another boss may have taken current_ in its Awake by now, so only the one it points to clears
  // it.
  if (current_ == this) current_ = nullptr;
}

void Boss::Update() {
  if (Run().flags.bossHeadDead) {
    Beaten();
    return;
  }
  StartFight();
  ChangeDirection();
  // moved and isCreated mean "busy or held back" when true; Update may start the next step or
  // throw only when they are false.
  if (!moved) {
    StartSequence("Move", Move());
    moved = true;
  }
  if (!isCreated) {
    StartSequence("Throw", Throw());
    isCreated = true;
  }
}

void Boss::StartFight() {
  if (canStart || !collider) return;
  const eng::Camera* view = camera ? camera.get() : eng::Camera::main();
  if (!view) {
    if (!warnedNoCamera_) Missing(gameObject(), "no camera to watch; it stays hidden");
    warnedNoCamera_ = true;
    return;
  }
  const float right = view->ViewportToWorld({1, 1}).x;
  // A body reaching from x 11 to 12 starts its intro once the right edge of the view is at 12 or
  // beyond. canStart then stays true, so this happens once.
  if (right >= bounds.max.x) {
    StartSequence("DoBlinks", DoBlinks(kBlinkCounter, kBlinkTime));
    canStart = true;
  }
}

void Boss::ChangeDirection() {
  const eng::Vec2 p = gameObject().position();
  // If both rays hit, the left marker wins; if neither does, the boss keeps its direction.
  const bool left = bool(eng::Physics2D::Raycast(p, {-1, 0}, kLeftRay, playerOnlyMask_));
  const bool right = bool(eng::Physics2D::Raycast(p, {1, 0}, kRightRay, groundMask_));
  // A positive step goes left.
  if (left)
    distanceToTravel = -kStep;
  else if (right)
    distanceToTravel = kStep;
}

eng::Sequence Boss::DoBlinks(float duration, float blinkTime) {
  blinking_ = true;
  // The counter falls by a frame per blink while each blink lasts blinkTime: about 12 blinks.
  while (duration > 0) {
    // The number of toggles follows the frame rate: at 60 frames a second, 0.2 / 0.0167 gives
    // about 12 over some 0.6 seconds.
    duration -= eng::Time::deltaTime();
    if (renderer) renderer->setEnabled(!renderer->enabled());
    if (headRenderer) headRenderer->setEnabled(!headRenderer->enabled());
    co_await eng::WaitSeconds(blinkTime);
  }
  // An even number of toggles would end hidden, so both are switched on outright.
  if (renderer) renderer->setEnabled(true);
  if (headRenderer) headRenderer->setEnabled(true);
  // Clearing these two flags is what lets Update begin walking and throwing.
  moved = false;
  isCreated = false;
  if (childCollider) childCollider->setEnabled(true);
  blinking_ = false;
}

eng::Sequence Boss::Move() {
  const float x0 = gameObject().position().x;
  co_await eng::WaitSeconds(moveDelay);
  // The direction is read after the wait, so a turn found meanwhile already applies to this step.
  // From x 10 a step of 0.03 leads to 9.97, and one of -0.03 to 10.03.
  gameObject().setPosition({x0 - distanceToTravel, gameObject().position().y});
  if (renderer) {
    // Any sprite other than the two walking ones is left as it is.
    if (renderer->sprite == walk_0)
      renderer->sprite = walk_1;
    else if (renderer->sprite == walk_1)
      renderer->sprite = walk_0;
  }
  co_await eng::WaitSeconds(kStepPose);
  moved = false;
}

eng::Sequence Boss::Throw() {
  eng::GameObject& self = gameObject();
  co_await eng::WaitSeconds(throwDelay);
  // The flag keeps Update from starting another step, and stopping Move keeps one already waiting
  // from shifting the body during the throw. A stopped Move can no longer clear moved, so this
  // sequence does it below.
  moved = true;  // walking pauses for the throw
  StopSequence("Move");
  if (renderer && throw_0) renderer->sprite = throw_0;
  // Child 1 is the throw point; without it the poses and the sound still play, but no flame
  // appears.
  if (self.childCount() > 1 && !projectile.empty()) {
    if (self.world().Instantiate(projectile, self.GetChild(1)->position())) flamesThrown_ += 1;
  }
  co_await eng::WaitSeconds(0.3f);
  if (source && throwClip) source->PlayOneShot(throwClip);
  if (renderer && throw_1) renderer->sprite = throw_1;
  moved = false;
  co_await eng::WaitSeconds(0.1f);
  if (renderer && walk_1) renderer->sprite = walk_1;
  co_await eng::WaitSeconds(2);
  // With the default throwDelay of 2, one round takes 2 + 0.3 + 0.1 + 2 = 4.4 seconds.
  isCreated = false;
}

// Called every frame once the head is gone. Holding the flags and stopping the sequences can be
// repeated without harm, while deathPlayed keeps the save and the Death sequence to a single run.
void Boss::Beaten() {
  eng::GameObject& self = gameObject();
  moved = true;
  isCreated = true;
  StopSequence("Move");
  StopSequence("Throw");
  if (collider) collider->setEnabled(false);
  if (renderer && walk_0) renderer->sprite = walk_0;
  if (!deathPlayed) {
    SaveProgress();
    StartSequence("Death", Death());
    deathPlayed = true;
  }
  if (exitScene) {
    const float d = kFlightSpeed * eng::Time::deltaTime();
    // The distance is added on both axes, so the boss covers 2 units a second to the right and 2
    // upwards.
    self.setPosition(self.position() + eng::Vec2{d, d});
    // Death still needs 0.2 + 0.5 + 7 = 7.7 seconds after exitScene is set, so the delay of 10
    // must stay longer than that.
    self.world().Destroy(&self, kFlightRemoval);  // the first request counts
  }
}

void Boss::SaveProgress() {
  RunState& run = Run();
  if (save) {
    save->checkPoint = 0;
    save->levelNo = 1;
    save->stageNo += 1;
    save->projectileNo = WeaponNumber(run.projectileNo);
    save->lifeCount = run.lifeCount;
    save->ringCount = run.flags.ringCount;
    save->potCollected = 0;
  }
  // The tally counts the vitality bonus up again from here.
  eng::Prefs().SetInt("vitalityCount", run.vitalityCount);
  // On disk now, not within the second the preferences otherwise take: the tally that follows
  // counts from it, and a run ended during the tally comes back to the same bonus.
  eng::Prefs().Save();
  // Added before the save below, so the stored score includes this bonus.
  run.score = eng::AddClamped(run.score, kDefeatBonus);
  if (!save) {
    // With no holder to save, the record gets the score without the vitality bonus.
    Records::Cleared(gameObject().world().sceneName(), run.score);
    return;
  }
  const int perUnit = run.flags.potCollected ? kVitalityBonusWithPot : kVitalityBonus;
  // The vitality bonus goes into the saved score only, not into run.score. With a score of 20000
  // and 10 units left, run.score becomes 25000 and the save holds 26500, or 28000 with the pot.
  // The product is widened first so that it cannot overflow an int.
  save->score = eng::AddClamped(run.score, static_cast<long long>(run.vitalityCount) * perUnit);
  SaveData::SaveGame(*save);
  Records::Cleared(gameObject().world().sceneName(), save->score);
}

// Counted from the defeat: second bonus after 1 second, flight at 1.3, platform at 1.5, level
// cleared at 2 and the next scene at 9.
eng::Sequence Boss::Death() {
  eng::GameObject& self = gameObject();
  eng::World& world = self.world();
  co_await eng::WaitSeconds(1);
  // Not in the save: the tally starts from the saved score, which holds the first bonus only.
  Run().score = eng::AddClamped(Run().score, kDefeatBonus);
  if (!value.empty()) world.Instantiate(value, self.position() + eng::Vec2{0, 0.3f});
  co_await eng::WaitSeconds(0.3f);
  // Beaten sees this on its next call and starts the flight.
  exitScene = true;
  co_await eng::WaitSeconds(0.2f);
  if (platformController) platformController->setEnabled(true);
  co_await eng::WaitSeconds(0.5f);
  Run().levelCleared = true;
  if (eng::GameObject* music = world.FindByName(names::kBossThemeManager))
    world.Destroy(music);
  else
    Missing(self, "no \"BossThemeManager\" to stop the boss music");
  if (source && levelClearedClip) source->PlayOneShot(levelClearedClip);
  co_await eng::WaitSeconds(7);
  world.LoadSceneAsync(std::string(isFinalBoss ? scenes::kOutro : scenes::kEndScene));
}

Boss::State Boss::state() const {
  // As the boss sees it: beaten from the frame it has saved and begun its end.
  if (deathPlayed) return exitScene ? State::Leaving : State::Beaten;
  if (!canStart) return State::Hidden;
  if (blinking_) return State::Blinking;
  return State::Fighting;
}

const char* Boss::StateName(State s) {
  switch (s) {
    case State::Hidden:
      return "hidden";
    case State::Blinking:
      return "blinking";
    case State::Fighting:
      return "fighting";
    case State::Beaten:
      return "beaten";
    case State::Leaving:
      return "leaving";
  }
  // Reached only by a value outside the enum.
  return "hidden";
}

}  // namespace game
