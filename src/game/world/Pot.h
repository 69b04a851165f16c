#pragma once
// The level's pot: 1000 points, and at the level end the remaining vitality counts double. Taking
// it is saved at once, so a restart of the level finds it gone.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class Pot : public eng::Behaviour {
 public:
  // The pot taken is the run state's flags.potCollected (RunState.h).

  static constexpr int kPoints = 1000;

  const eng::AudioClip* clip = nullptr;  // level data
  const eng::Sprite* value = nullptr;    // level data: the label shown once taken

  // Sets potCollected from the saved record. Called when a level scene is created, before any
  // object starts, so a level without a pot does not inherit the previous level's flag.
  static void TakeSavedFlag();

  static void Fields(eng::FieldTable<Pot>& t);
  // Its parts are taken at creation: the player may touch it before its first frame.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::BoxCollider* collider = nullptr;
  eng::SpriteRenderer* renderer = nullptr;
  bool taken = false;
};

}  // namespace game
