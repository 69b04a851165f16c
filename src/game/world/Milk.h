#pragma once
// A bottle of milk, out of an egg: fills the vitality meter.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"

namespace game {

class Milk : public eng::Behaviour {
 public:
  const eng::AudioClip* clip = nullptr;  // level data
  static void Fields(eng::FieldTable<Milk>& t);
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  bool taken = false;
};

}  // namespace game
