/*
 * Refills the player's vitality on the first touch, then hides the bottle and removes it shortly
 * after.
 */
#include "game/world/Milk.h"

#include "engine/core/FieldCodecs.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/FoodValues.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"

namespace game {

void Milk::Fields(eng::FieldTable<Milk>& t) {
  t.Field("clip", &Milk::clip);
}

void Milk::OnTriggerEnter(eng::Collider& other) {
  if (taken || other.gameObject().tag() != tags::kPlayer) return;
  taken = true;
  eng::GameObject& self = gameObject();
  if (auto* own = self.Get<eng::Collider>()) own->setEnabled(false);
  if (auto* sprite = self.Get<eng::SpriteRenderer>()) sprite->setEnabled(false);
  if (auto* source = self.Get<eng::AudioSource>(); source && clip) source->PlayOneShot(clip);
  // Set, not added: a nearly full and an empty meter both end at kFullMeter.
  Run().vitalityCount = FoodValues::kFullMeter;  // milk scores no points
  // The audio source sits on this object, so the object outlasts the touch by half a second.
  self.world().Destroy(&self, 0.5f);
}

}  // namespace game
