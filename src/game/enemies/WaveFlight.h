#pragma once
// The zig-zag flight of the snake's spit and the crow: always to the left along the object's own
// axes, the vertical direction ramping at 4 per second between about −1 and +1 and reversing every
// two half-periods (the first reversal one half-period after the start).
#include "engine/core/Behaviour.h"

namespace game {

struct WaveFlight {
  float speed = 0;       // world units per second
  float halfPeriod = 0;  // seconds
  float directionY = 0.1f;
  bool increaseSpeed = true;  // directionY is rising
  bool speedChanged = false;  // a reversal timer runs

  static constexpr float kRamp = 4;  // directionY per second

  // One frame: move, arm the reversal timer ("ChangeSpeed" on the owner), ramp.
  void Step(eng::Behaviour& owner, float dt);
};

}  // namespace game
