#pragma once
// Climbs up and down its thread between two markers, starting upwards. A triggered spider hangs
// still until the player passes under it (within 2 units below the upper marker, 0.3 units to its
// left), then shuttles for good.
#include "engine/core/Ref.h"
#include "game/enemies/EnemyController.h"

namespace game {

class Spider : public EnemyController {
 public:
  // --- level data ---
  eng::Ref<eng::GameObject> upPos;
  eng::Ref<eng::GameObject> downPos;
  bool moveByTrigger = false;

  static constexpr float kTriggerOffsetX = -0.3f;
  static constexpr float kTriggerRay = 2;

  static void Fields(eng::FieldTable<Spider>& t);

  bool waiting() const { return moveByTrigger; }
  bool headingUp() const { return moveUp; }

 private:
  void StartKind() override;
  void UpdateKind(float dt) override;

  bool moveUp = true;
  std::uint32_t playerMask = 0;
};

}  // namespace game
