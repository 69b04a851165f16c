#pragma once
// The flower pick-up that doubles the points of fruit.
#include "engine/core/Behaviour.h"

namespace game {

class Flower : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline bool doublePoints = false;
};

}  // namespace game
