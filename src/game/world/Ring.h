#pragma once
// A ring: scores the value written as its label's name (never doubled) and is counted; the ring
// egg gives an extra life in place of the fourth ring.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class Ring : public eng::Behaviour {
 public:
  // The count is the run state's flags.ringCount (RunState.h), reset by an extra life and by a
  // new game.

  const eng::Sprite* valueText = nullptr;  // level data: label; its name is the points
  const eng::AudioClip* clip = nullptr;    // level data

  static void Fields(eng::FieldTable<Ring>& t);
  // Its parts are taken at creation: the player may touch it before its first frame.
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;

  bool collected() const { return moveValue; }

 private:
  eng::BoxCollider* collider = nullptr;
  eng::SpriteRenderer* renderer = nullptr;
  bool moveValue = false;
};

}  // namespace game
