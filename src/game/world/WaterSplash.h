#pragma once
// Water the player can fall into: the splash sounds as the player enters it (again from the
// start at every entry).
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class WaterSplash : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<WaterSplash>& t);
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::AudioSource* source = nullptr;
};

}  // namespace game
