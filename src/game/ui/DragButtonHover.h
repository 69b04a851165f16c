#pragma once
// A touch button dragged to a new place on the control layout screen.
#include "engine/core/Behaviour.h"
#include "game/core/Vec3.h"
namespace game {

class DragButtonHover : public eng::Behaviour {
 public:
  // Part of the run state: one copy for the whole program, kept across scene loads.
  static inline Vec3 position = {};
};

}  // namespace game
