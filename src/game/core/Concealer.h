#pragma once
// Something an obstacle keeps inside until the hero runs into it and breaks it. The hero's
// contacts ask the obstacle through this, so the hero does not need to know what the world hides.
#include "engine/core/Behaviour.h"

namespace game {

class Concealer : public eng::Behaviour {
 public:
  // Brings out what the obstacle hides, where the obstacle stands. True when there was
  // something; the caller then breaks the obstacle.
  virtual bool Reveal() = 0;
};

}  // namespace game
