#pragma once
// Water the player can fall into: the splash sounds as the player enters it (again from the
// start at every entry), and its surface rolls, the two wave frames shown in turn.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class WaterSplash : public eng::Behaviour {
 public:
  // Level data: the pool with its crests in one place and half a wave on.
  const eng::Sprite* wave0 = nullptr;
  const eng::Sprite* wave1 = nullptr;
  // Each wave frame shows this long.
  static constexpr float kWaveStep = 0.4f;

  static void Fields(eng::FieldTable<WaterSplash>& t);
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  // The wave frame shown: 0 or 1.
  int surfaceFrame() const { return frame_; }

 private:
  eng::AudioSource* source = nullptr;
  eng::SpriteRenderer* renderer = nullptr;
  float clock_ = 0;
  int frame_ = 0;
};

}  // namespace game
