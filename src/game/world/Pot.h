#pragma once
// The pot hidden in a level; collected once per level.
#include "engine/core/Behaviour.h"

namespace game {

class Pot : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline bool potCollected = false;
};

}  // namespace game
