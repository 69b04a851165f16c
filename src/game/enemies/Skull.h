#pragma once
// A skull that stands in the way. It answers to the name "Skull", and a player it kills burns
// ("redDeath").
#include "game/enemies/EnemyController.h"

namespace game {

class Skull : public EnemyController {
 public:
  Skull() { deathTrigger = "redDeath"; }
  static void Fields(eng::FieldTable<Skull>& t) { EnemyFields(t); }
  void Start() override;
};

}  // namespace game
