#pragma once
// The hammer pick-up lying in a level.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

// A hammer pick-up lying in the level: gone while the player holds any weapon.
class Hammer : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<Hammer>&) {}
  void Update() override;
};

}  // namespace game
