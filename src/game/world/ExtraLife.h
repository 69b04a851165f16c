#pragma once
// An extra life: one more life, and the ring count starts again from 0 (saved at once).
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class ExtraLife : public eng::Behaviour {
 public:
  const eng::AudioClip* clip = nullptr;  // level data

  static void Fields(eng::FieldTable<ExtraLife>& t);
  // Its parts are taken at creation: the player may touch it before its first frame.
  void Awake() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::AudioSource* source = nullptr;
  bool taken = false;
};

}  // namespace game
