#pragma once
// Flame hazards answer to the name "RedFlame".
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

// Names a flame "RedFlame", the name by which contacts and projectiles know it.
class FireNameCheck : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<FireNameCheck>&) {}
  void Start() override;
};

}  // namespace game
