/*
 * Each physics step with the player inside drives a two-step latch: a step on the ground sets
 * canSpawnEgg, and a later step off the ground shows the egg and disables the collider. The
 * disabled collider doubles as the fired state, so no separate flag records it.
 */
#include "game/world/EggSpawn.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "game/core/Controller2D.h"
#include "game/core/Tags.h"

namespace game {

void EggSpawn::Fields(eng::FieldTable<EggSpawn>& t) {
  t.Field("egg", &EggSpawn::egg);
}

void EggSpawn::Awake() {
  if (egg) egg->SetActive(false);
}

void EggSpawn::Start() {
  col = gameObject().Get<eng::BoxCollider>();
  if (!col)
    eng::LogLevelDataError("egg zone \"" + gameObject().name() +
                           "\": EggSpawn needs a trigger BoxCollider");
  canSpawnEgg = false;
  if (egg)
    egg->SetActive(false);
  else
    eng::LogLevelDataError("egg zone \"" + gameObject().name() + "\": EggSpawn.egg is not set");
}

void EggSpawn::OnTriggerEnter(eng::Collider& other) {
  if (other.gameObject().tag() == tags::kProjectile)
    gameObject().world().Destroy(&other.gameObject());
}

void EggSpawn::OnTriggerStay(eng::Collider& other) {
  eng::GameObject& object = other.gameObject();
  if (object.tag() != tags::kPlayer || fired()) return;
  auto* controller = object.Get<Controller2D>();
  // A grounded step only arms and returns, so a player who drops in from the air reveals nothing
  // before touching ground inside.
  if (controller && controller->collisions.below) {
    canSpawnEgg = true;
    return;
  }
  if (canSpawnEgg) {
    if (egg) egg->SetActive(true);
    if (col) col->setEnabled(false);
  }
}

void EggSpawn::OnTriggerExit(eng::Collider& other) {
  // Leaving disarms the zone, so ground touched on an earlier visit does not count.
  if (other.gameObject().tag() == tags::kPlayer) canSpawnEgg = false;
}

}  // namespace game
