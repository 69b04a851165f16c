/*
 * Copies the positions of the player and the camera target out of one world and writes them into
 * another, searching each world anew so that no object pointer is carried across.
 */
#include "game/core/PlayerPlace.h"

#include "engine/core/World.h"
#include "game/core/CameraTarget.h"
#include "game/core/Tags.h"

namespace game {

namespace {

eng::GameObject* FindCameraTarget(eng::World& world) {
  // The null test steps over empty entries in the list; the first match wins.
  for (auto& o : world.objects())
    if (o && o->Get<CameraTarget>()) return o.get();
  return nullptr;
}

}  // namespace

PlayerPlace PlayerPlace::Take(eng::World& world) {
  PlayerPlace place;
  if (auto* p = world.FindWithTag(tags::kPlayer)) {
    place.hasPlayer = true;
    place.player = p->position();
  }
  if (auto* t = FindCameraTarget(world)) {
    place.hasTarget = true;
    place.target = t->position();
  }
  return place;
}

void PlayerPlace::Restore(eng::World& world) const {
  if (hasPlayer)
    if (auto* p = world.FindWithTag(tags::kPlayer)) p->setPosition(player);
  if (hasTarget)
    if (auto* t = FindCameraTarget(world)) t->setPosition(target);
}

}  // namespace game
