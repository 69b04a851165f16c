#pragma once
// The boss's head, which takes the hits that beat the boss.
#include "engine/core/Behaviour.h"

namespace game {

class BossHead : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline bool isDead = false;
};

}  // namespace game
