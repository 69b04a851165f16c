#pragma once
// The control layout screen.
#include "engine/core/Behaviour.h"

namespace game {

class SettingsManager : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline bool saved = false;
};

}  // namespace game
