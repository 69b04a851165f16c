#include "game/world/WaterSplash.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "game/core/Tags.h"

namespace game {

void WaterSplash::Fields(eng::FieldTable<WaterSplash>& t) {
  t.Field("wave0", &WaterSplash::wave0);
  t.Field("wave1", &WaterSplash::wave1);
}

void WaterSplash::Start() {
  source = gameObject().Get<eng::AudioSource>();
  renderer = gameObject().Get<eng::SpriteRenderer>();
  if (!source)
    eng::LogLevelDataError("water \"" + gameObject().name() +
                           "\": WaterSplash needs an AudioSource with the splash clip");
  if (renderer && wave0) renderer->sprite = wave0;
}

void WaterSplash::Update() {
  if (!renderer || !wave0 || !wave1) return;
  // Counted in steps of game time, so every pool of the level rolls together and a pause holds
  // the water still.
  clock_ += eng::Time::deltaTime();
  while (clock_ >= kWaveStep - 1e-4f) {
    clock_ -= kWaveStep;
    frame_ = 1 - frame_;
  }
  renderer->sprite = frame_ ? wave1 : wave0;
}

void WaterSplash::OnTriggerEnter(eng::Collider& other) {
  if (source && other.gameObject().tag() == tags::kPlayer) source->Play();
}

}  // namespace game
