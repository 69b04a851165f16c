#pragma once
// The flower: doubles the points of fruit for the rest of the level. A flower that starts in the
// level clears a doubling still running from before.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class Flower : public eng::Behaviour {
 public:
  // The doubling is the run state's flags.doublePoints (RunState.h).

  const eng::AudioClip* clip = nullptr;  // level data

  static void Fields(eng::FieldTable<Flower>& t);
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  bool taken = false;
};

}  // namespace game
