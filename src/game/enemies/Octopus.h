#pragma once
// Bounces on the ground without end, from its first frame. Its bounce is heard only while the
// player is within 2 units and at most one other enemy is within 1 unit of it, so a crowd of
// octopuses does not drown the level.
#include "game/enemies/EnemyController.h"

namespace game {

class Octopus : public EnemyController {
 public:
  // --- level data ---
  float yForce = 0;
  const eng::AudioClip* bounceClip = nullptr;

  static constexpr float kHearing = 2;  // the player within this radius hears it
  static constexpr float kCrowd = 1;    // more than 2 enemy colliders within this is a crowd

  static void Fields(eng::FieldTable<Octopus>& t);
  void OnCollisionEnter(const eng::Collision& collision) override;

 private:
  void StartKind() override;
  void UpdateKind(float dt) override;

  std::uint32_t playerMask = 0;
  std::uint32_t enemyMask = 0;
};

}  // namespace game
