#pragma once
// The key of a level: once taken, the bonus entrance works and the level's bonus platforms go.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class Key : public eng::Behaviour {
 public:
  // The key taken is the run state's flags.enableBonusStage (RunState.h).

  const eng::AudioClip* clip = nullptr;  // level data

  static void Fields(eng::FieldTable<Key>& t);
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  bool taken = false;
};

}  // namespace game
