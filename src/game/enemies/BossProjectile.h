#pragma once
// A boss's flame: it hangs where it was thrown from for a moment, then swells and leaps up and to
// the left, and bounces on along the ground (a floor, not a wall). It burns like any flame (the
// contact rules of FireNameCheck on the same object) and goes out at once when the boss is
// beaten, or after 5 seconds.
#include "engine/core/Sequence.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class BossProjectile : public eng::Behaviour {
 public:
  static constexpr float kHang = 0.3f;
  static constexpr float kLifetime = 5;
  static constexpr eng::Vec2 kLeap{-120, 120};
  static constexpr eng::Vec2 kBounce{-120, 150};
  static constexpr float kFloorNormal = 0.5f;  // a contact this upright or more is a floor

  static void Fields(eng::FieldTable<BossProjectile>&) {}
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnDestroy() override;

  eng::Sequence StartForce();

  // Flames of the scene not yet removed, for the trace.
  static int alive() { return alive_; }

 private:
  eng::Rigidbody* rb = nullptr;
  eng::Animator* anim = nullptr;
  bool counted_ = false;
  static inline int alive_ = 0;
};

}  // namespace game
