#pragma once
// The enemies' part of a frame-trace line.
#include <nlohmann/json_fwd.hpp>

namespace eng {
class World;
}

namespace game {

// Fills line["enemies"]: one entry per live object tagged "Enemy" that carries contact rules
// (every enemy kind, the coyote, the snake's spit, flames), in the tag index's order.
void TraceEnemies(const eng::World& world, nlohmann::json& line);

}  // namespace game
