#pragma once
// A piece of fruit: refills a little vitality and scores the value written as its label's name
// ("50", "100" or "200"). Visible from the start (`dontDestroy`), or hidden until the player
// comes within a unit of it, then shown for 1.5 s and blinking out.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class Fruits : public eng::Behaviour {
 public:
  // --- level data ---
  bool dontDestroy = false;                   // shown from the start and never expires
  const eng::Sprite* valueText = nullptr;     // label; its name is the points
  const eng::Sprite* valueText100 = nullptr;  // doubled label of a "50" fruit
  const eng::Sprite* valueText200 = nullptr;  // of a "100" fruit
  const eng::Sprite* valueText400 = nullptr;  // of a "200" fruit
  const eng::AudioClip* collectClip = nullptr;

  static void Fields(eng::FieldTable<Fruits>& t);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;

  eng::Sequence Duration();
  eng::Sequence DoBlinks(float duration, float blinkTime);

  static constexpr float kRevealRadius = 1;
  static constexpr float kShowTime = 1.5f;

  bool collected() const { return moveValue; }

 private:
  eng::BoxCollider* collider = nullptr;
  eng::SpriteRenderer* renderer = nullptr;
  eng::AudioSource* source = nullptr;
  std::uint32_t playerMask = 0;
  bool startDuration = false;
  bool moveValue = false;
};

}  // namespace game
