#pragma once
// The eggplant that clings to the player and drains the vitality meter faster.
#include "engine/core/Behaviour.h"

namespace game {

class Eggplant : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline bool lockPlayer = false;
};

}  // namespace game
