#pragma once
// The pause button and pause menu of a level.
#include "engine/core/Behaviour.h"

namespace game {

class PlayPause : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline bool paused = false;
};

}  // namespace game
