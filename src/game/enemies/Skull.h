#pragma once
// A skull that stands in the way. A player it kills burns ("redDeath").
#include "game/enemies/EnemyController.h"

namespace game {

class Skull : public EnemyController {
 public:
  Skull() { deathTrigger = "redDeath"; }
  static void Fields(eng::FieldTable<Skull>& t) { EnemyFields(t); }
};

}  // namespace game
