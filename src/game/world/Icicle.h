#pragma once
// An icicle that hangs in place until the player passes below it, then falls and shatters on the
// ground; a shot shatters it where it is. Its template carries a Touchable beside it: a touch
// freezes the player ("blueDeath").
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class Icicle : public eng::Behaviour {
 public:
  const eng::Sprite* idle = nullptr;     // level data: hanging
  const eng::Sprite* cracked = nullptr;  // level data: shattered

  // The drop ray starts this far left of and above the icicle and reaches this far down.
  static constexpr eng::Vec2 kRayOffset{-0.15f, 0.2f};
  static constexpr float kRayLength = 5;
  static constexpr float kShatterTime = 0.5f;

  static void Fields(eng::FieldTable<Icicle>& t);
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnTriggerEnter(eng::Collider& other) override;

  bool falling() const { return dropped; }
  bool shattered() const { return broken; }

 private:
  void Shatter();

  eng::Rigidbody* rb = nullptr;
  eng::SpriteRenderer* renderer = nullptr;
  std::uint32_t playerMask = 0;
  bool dropped = false;
  bool broken = false;
};

}  // namespace game
