#pragma once
// Rings, counted since the last extra life they gave.
#include "engine/core/Behaviour.h"

namespace game {

class Ring : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline int ringCount = 0;
};

}  // namespace game
