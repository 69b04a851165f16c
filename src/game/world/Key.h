#pragma once
// The key that opens this level's bonus entrance.
#include "engine/core/Behaviour.h"

namespace game {

class Key : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline bool enableBonusStage = false;
};

}  // namespace game
