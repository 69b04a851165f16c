#include "game/world/WaterSplash.h"

#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "game/core/Tags.h"

namespace game {

void WaterSplash::Fields(eng::FieldTable<WaterSplash>&) {}

void WaterSplash::Start() {
  source = gameObject().Get<eng::AudioSource>();
  if (!source)
    eng::LogLevelDataError("water \"" + gameObject().name() +
                           "\": WaterSplash needs an AudioSource with the splash clip");
}

void WaterSplash::OnTriggerEnter(eng::Collider& other) {
  if (source && other.gameObject().tag() == tags::kPlayer) source->Play();
}

}  // namespace game
