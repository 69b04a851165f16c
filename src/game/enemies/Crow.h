#pragma once
// Flies left in a slow wave once awake, its first swing downwards.
#include "game/enemies/EnemyController.h"
#include "game/enemies/WaveFlight.h"

namespace game {

class Crow : public EnemyController {
 public:
  static constexpr float kHalfPeriod = 0.5f;
  Crow() { wakesInView = true; }
  static void Fields(eng::FieldTable<Crow>& t) { EnemyFields(t); }

  const WaveFlight& flight() const { return flight_; }

 private:
  void StartKind() override;
  void UpdateKind(float dt) override;

  WaveFlight flight_;
};

}  // namespace game
