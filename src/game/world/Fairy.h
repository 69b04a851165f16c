#pragma once
// The fairy that shields the player from enemies and obstacles.
#include "engine/core/Behaviour.h"

namespace game {

class Fairy : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline bool protectPlayer = false;
};

}  // namespace game
