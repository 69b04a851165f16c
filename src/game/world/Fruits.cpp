/*
 * startDuration and moveValue carry a fruit from hidden, through shown, to collected. Update looks
 * for the player and starts Duration, which shows the fruit and hands over to DoBlinks. A touch
 * stops whichever sequence is running and turns the object into its own points label, which Update
 * lifts until the object is destroyed half a second later.
 */
#include "game/world/Fruits.h"

#include "engine/core/FieldCodecs.h"
#include "engine/platform/NumberText.h"
#include "game/core/FoodValues.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"

namespace game {

void Fruits::Fields(eng::FieldTable<Fruits>& t) {
  t.Field("dontDestroy", &Fruits::dontDestroy);
  t.Field("valueText", &Fruits::valueText);
  t.Field("valueText100", &Fruits::valueText100);
  t.Field("valueText200", &Fruits::valueText200);
  t.Field("valueText400", &Fruits::valueText400);
  t.Field("collectClip", &Fruits::collectClip);
}

void Fruits::Awake() {
  // Taken at creation: a fruit spawned on the player may be touched before its first frame.
  eng::GameObject& self = gameObject();
  source = self.Get<eng::AudioSource>();
  collider = self.Get<eng::BoxCollider>();
  renderer = self.Get<eng::SpriteRenderer>();
  playerMask = self.world().GetMask({layers::kPlayer});
}

void Fruits::Start() {
  // A touch before Start has already made this the points label, and going on would hide it again
  // when dontDestroy is false.
  if (moveValue) return;  // already collected
  startDuration = false;
  eng::GameObject& self = gameObject();
  if (!collider) eng::LogLevelDataError("fruit \"" + self.name() + "\": needs a BoxCollider");
  if (!renderer) eng::LogLevelDataError("fruit \"" + self.name() + "\": needs a SpriteRenderer");
  if (!valueText)
    eng::LogLevelDataError("fruit \"" + self.name() +
                           "\": Fruits.valueText is not set; it scores nothing");
  else if (!eng::ParseInt(valueText->name))
    eng::LogLevelDataError("fruit \"" + self.name() + "\": the label \"" + valueText->name +
                           "\" is not a number of points");
  if (!dontDestroy) {
    if (collider) collider->setEnabled(false);
    if (renderer) renderer->setEnabled(false);
  }
}

void Fruits::Update() {
  eng::Vec2 p = gameObject().position();
  // The hidden fruit's own collider is off, so a circle query finds the player instead of a
  // trigger contact.
  if (!dontDestroy && !startDuration &&
      eng::Physics2D::OverlapCircle(p, kRevealRadius, playerMask)) {
    StartSequence("Duration", Duration());
    startDuration = true;
  }
  if (moveValue) gameObject().Translate({0, eng::Time::deltaTime()});
  // Shown and waiting to be taken: nothing to do until the player touches it.
  else if (dontDestroy || startDuration)
    SleepUpdates();
}

eng::Sequence Fruits::Duration() {
  if (collider) collider->setEnabled(true);
  if (renderer) renderer->setEnabled(true);
  co_await eng::WaitSeconds(kShowTime);
  StartSequence("DoBlinks", DoBlinks(0.3f, 0.05f));
}

eng::Sequence Fruits::DoBlinks(float duration, float blinkTime) {
  // One frame's time off per toggle, while each toggle lasts blinkTime: about 0.9 s at 60 fps.
  while (duration > 0) {
    // At 60 fps each pass takes off about 0.017 s, so 0.3 s lasts some 18 toggles of 0.05 s.
    duration -= eng::Time::deltaTime();
    if (renderer) renderer->setEnabled(!renderer->enabled());
    co_await eng::WaitSeconds(blinkTime);
  }
  // Expired: it stays in the scene, hidden and inert.
  if (collider) collider->setEnabled(false);
  if (renderer) renderer->setEnabled(false);
}

void Fruits::OnTriggerEnter(eng::Collider& other) {
  if (moveValue || other.gameObject().tag() != tags::kPlayer) return;
  // Without this, a pending blink or expiry would go on toggling or hiding the label.
  StopAllSequences();
  if (collider) collider->setEnabled(false);
  // The touch may come while a blink has the renderer off.
  if (renderer) renderer->setEnabled(true);
  moveValue = true;
  // Update may have gone to sleep while the fruit was waiting, and it must run again to lift the
  // label.
  WakeUpdates();
  if (source && collectClip) source->PlayOneShot(collectClip);
  gameObject().world().Destroy(&gameObject(), 0.5f);

  std::string label = valueText ? valueText->name : std::string();
  int points = eng::ParseInt(label).value_or(0);
  // The limit is tested before adding, so a count exactly at it still gets the full units.
  if (Run().vitalityCount <= FoodValues::kFruitAddLimit)
    Run().vitalityCount += FoodValues::FruitUnits(label);
  const eng::Sprite* shown = valueText;
  if (Run().flags.doublePoints) {
    // 2LL makes the product 64 bits wide, so doubling a large value cannot overflow before
    // AddClamped sees it. A "50" fruit scores 100 and shows valueText100; a label outside the
    // three below still scores double but leaves the sprite unchanged.
    Run().score = eng::AddClamped(Run().score, 2LL * points);
    shown = label == "50"    ? valueText100
            : label == "100" ? valueText200
            : label == "200" ? valueText400
                             : nullptr;
  } else {
    Run().score = eng::AddClamped(Run().score, points);
  }
  if (renderer && shown) renderer->sprite = shown;
}

}  // namespace game
