#pragma once
// Where the player and the camera target stand, kept across a reload of the level (--watch) so
// whoever shapes the level goes on from the same spot.
#include "engine/core/Math.h"

namespace eng {
class World;
}

namespace game {

struct PlayerPlace {
  bool hasPlayer = false;
  eng::Vec2 player{};
  bool hasTarget = false;
  eng::Vec2 target{};

  // Reads the places in the running scene (a scene-wide look for the camera target: a reload is
  // rare, never per frame).
  static PlayerPlace Take(eng::World& world);
  // Puts the player and the camera target of the new scene there; what was not found stays put.
  void Restore(eng::World& world) const;
};

}  // namespace game
