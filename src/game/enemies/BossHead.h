#pragma once
// The boss's head, the only part of the boss that takes damage. Each thrown weapon that enters it
// costs one `life` and shows the damaged face for a moment; at 0 the head drops off up and to the
// left and the boss of the scene counts as beaten. It is a Touchable, so its tag ("Enemy" in the
// templates) makes each hit score like an enemy's and spend the weapon.
#include "engine/core/Sequence.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/Touchable.h"

namespace game {

class BossHead : public Touchable {
 public:
  // The boss beaten is the run state's flags.bossHeadDead (RunState.h); every head clears it on
  // start.

  // --- level data ---
  const eng::Sprite* idle = nullptr;
  const eng::Sprite* damaged = nullptr;
  int life = 5;

  static constexpr float kDamageShown = 0.2f;
  static constexpr float kRemovalDelay = 3;
  static constexpr eng::Vec2 kFallPush{-50, 100};

  // Breaking the head by a touch would leave a fight that can never be won.
  BossHead() { breaksOnTouch = false; }

  static void Fields(eng::FieldTable<BossHead>& t);
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  // Its life and hits are the boss trace's; here it is one more live enemy.
  bool TraceState(nlohmann::json& entry) const override { return TraceAlwaysLive(entry); }

  eng::Sequence Damage();

  // For the trace and tests: hits taken so far.
  int hits() const { return hits_; }

 private:
  eng::SpriteRenderer* renderer = nullptr;
  eng::Rigidbody* rb = nullptr;
  eng::BoxCollider* collider = nullptr;
  int hits_ = 0;
};

}  // namespace game
