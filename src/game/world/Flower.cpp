/*
 * Start clears the run's doublePoints flag and the first touch by the player sets it; Fruits reads
 * it when a fruit is collected.
 */
#include "game/world/Flower.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/RunState.h"
#include "game/world/ItemSteps.h"

namespace game {

void Flower::Fields(eng::FieldTable<Flower>& t) {
  t.Field("clip", &Flower::clip);
}

void Flower::Start() {
  Run().flags.doublePoints = false;
}

void Flower::OnTriggerEnter(eng::Collider& other) {
  if (taken || !item::IsPlayer(other)) return;
  taken = true;
  Run().flags.doublePoints = true;
  item::Collect(gameObject(), clip, 1);
}

}  // namespace game
