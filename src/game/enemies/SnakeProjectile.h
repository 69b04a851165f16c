#pragma once
// The snake's spit: flies left in a quick zig-zag through walls and ground for 8 seconds. It harms
// the player by touch (tag "Enemy") and thrown weapons pass through it.
#include "game/core/Touchable.h"
#include "game/enemies/WaveFlight.h"

namespace game {

class SnakeProjectile : public Touchable {
 public:
  static constexpr float kSpeed = 0.75f;
  static constexpr float kHalfPeriod = 0.3f;
  static constexpr float kLifetime = 8;

  SnakeProjectile() { projectileHit = ProjectileHit::PassesThrough; }
  static void Fields(eng::FieldTable<SnakeProjectile>& t) { ContactFields(t); }
  void Start() override;
  void Update() override;
  bool TraceState(nlohmann::json& entry) const override { return TraceAlwaysLive(entry); }

  const WaveFlight& flight() const { return flight_; }

 private:
  WaveFlight flight_{kSpeed, kHalfPeriod};
};

}  // namespace game
