/*
 * Sets the run's bonus flag when the player touches the key, and clears it at each start.
 */
#include "game/world/Key.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/RunState.h"
#include "game/world/ItemSteps.h"

namespace game {

void Key::Fields(eng::FieldTable<Key>& t) {
  t.Field("clip", &Key::clip);
}

void Key::Start() {
  Run().flags.enableBonusStage = false;
}

void Key::OnTriggerEnter(eng::Collider& other) {
  if (taken || !item::IsPlayer(other)) return;
  // The object outlives the touch by a second; this blocks another pickup.
  taken = true;
  Run().flags.enableBonusStage = true;
  item::Collect(gameObject(), clip, 1);
}

}  // namespace game
