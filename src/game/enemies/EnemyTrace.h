#pragma once
// The enemies' part of a frame-trace line.
#include <nlohmann/json_fwd.hpp>

namespace eng {
class World;
}

namespace game {

// Fills line["enemies"]: one entry per live object tagged "Enemy" that carries contact rules
// (every enemy kind, the coyote, the snake's spit, flames, the boss's head), in the tag index's
// order, each with the state its Touchable writes.
void TraceEnemies(const eng::World& world, nlohmann::json& line);

// Fills line["boss"] in a scene with a boss or a boss music switch: the fight's state, the head's
// life and hits, the flames alive and the music; null elsewhere.
void TraceBoss(const eng::World& world, nlohmann::json& line);

}  // namespace game
