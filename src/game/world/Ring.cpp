/*
 * Lets the player collect a ring once: the touch turns it into its rising label, scores it and has
 * it removed half a second later. Until the touch, Update only puts itself to sleep;
 * OnTriggerEnter sets moveValue and wakes it. The label then climbs one unit per second, about
 * half a unit in all.
 */
#include "game/world/Ring.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Math.h"
#include "engine/platform/NumberText.h"
#include "game/core/RunState.h"
#include "game/world/ItemSteps.h"

namespace game {

void Ring::Fields(eng::FieldTable<Ring>& t) {
  t.Field("valueText", &Ring::valueText);
  t.Field("clip", &Ring::clip);
}

void Ring::Awake() {
  collider = gameObject().Get<eng::BoxCollider>();
  renderer = gameObject().Get<eng::SpriteRenderer>();
}

void Ring::Update() {
  if (moveValue)
    gameObject().Translate({0, eng::Time::deltaTime()});
  else
    SleepUpdates();  // nothing to do until the player touches it
}

void Ring::OnTriggerEnter(eng::Collider& other) {
  if (moveValue || !item::IsPlayer(other)) return;
  eng::GameObject& self = gameObject();
  if (collider) collider->setEnabled(false);
  // Set before waking, or Update would go back to sleep; it also makes a second contact return
  // early.
  moveValue = true;
  WakeUpdates();
  if (auto* source = self.Get<eng::AudioSource>(); source && clip) source->PlayOneShot(clip);
  self.world().Destroy(&self, 0.5f);
  if (renderer && valueText) renderer->sprite = valueText;
  Run().flags.ringCount += 1;
  // Rings are never doubled by the flower.
  if (valueText) {
    if (auto points = eng::ParseInt(valueText->name))
      Run().score = eng::AddClamped(Run().score, *points);
    else
      eng::LogLevelDataError("ring \"" + self.name() + "\": its label \"" + valueText->name +
                             "\" is not a number of points");
  }
}

}  // namespace game
