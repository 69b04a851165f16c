#pragma once
// Steps the collectibles share: who touched them, how they vanish, where the save holder is.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/SaveManager.h"
#include "game/core/Tags.h"

namespace game::item {

// The scene's save holder, on the object named "Canvas".
inline SaveManager* SaveHolder(eng::World& world, const eng::GameObject& asker) {
  eng::GameObject* canvas = world.FindByName(names::kCanvas);
  SaveManager* save = canvas ? canvas->Get<SaveManager>() : nullptr;
  if (!save)
    eng::LogLevelDataError("\"" + asker.name() +
                           "\": no SaveManager on an object named \"Canvas\"; nothing is saved");
  return save;
}

// Hides the item, plays its sound and lets it go `after` seconds later.
inline void Collect(eng::GameObject& self, const eng::AudioClip* clip, float after) {
  if (auto* sprite = self.Get<eng::SpriteRenderer>()) sprite->setEnabled(false);
  if (auto* box = self.Get<eng::Collider>()) box->setEnabled(false);
  if (auto* source = self.Get<eng::AudioSource>(); source && clip) source->PlayOneShot(clip);
  self.world().Destroy(&self, after);
}

inline bool IsPlayer(const eng::Collider& other) {
  return other.gameObject().tag() == tags::kPlayer;
}

// Ground as eggs, icicles and boulders meet it: the same as the enemies'.
inline bool IsGround(const eng::GameObject& object) {
  return game::IsGround(object);
}

}  // namespace game::item
