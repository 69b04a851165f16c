#pragma once
// Asleep, it bobs 0.15 units above its perch. Awake, it dives down and to the left at twice its
// speed until it is within 0.17 units of the ground, then hops left along it in 0.2-unit steps,
// rising and falling 0.1 in turn.
#include "game/enemies/EnemyController.h"

namespace game {

class Bat : public EnemyController {
 public:
  static constexpr float kBob = 0.15f;
  static constexpr float kGroundRay = 0.17f;
  static constexpr float kHopHeight = 0.1f;
  static constexpr float kHopLength = 0.2f;
  static constexpr eng::Vec2 kDive{-0.5f, -1};

  Bat() { wakesInView = true; }
  static void Fields(eng::FieldTable<Bat>& t) { EnemyFields(t); }

  bool isGrounded() const { return grounded; }
  // The next aim point while hopping.
  eng::Vec2 hopTarget() const { return {posX, moveUp ? posYOffset : posY}; }

 private:
  void StartKind() override;
  void UpdateKind(float dt) override;
  void Hover(float dt);
  void DiveOrHop(float dt);

  float posY = 0;
  float posYOffset = 0;
  float posX = 0;
  bool moveUp = true;
  bool grounded = false;
  bool checkGround = true;
  std::uint32_t groundMask = 0;
};

}  // namespace game
