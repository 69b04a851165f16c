#pragma once
// The run state: the process-wide values the level's behaviours share (the statics of
// PlayerController, Controls and the flags of a few other classes). They live for the whole
// program and survive scene loads.
#include <nlohmann/json_fwd.hpp>

namespace eng {
class World;
}

namespace game {

// Every run-state value back to its value at program start (tests).
void ResetRunState();

// Adds the run state, and the player's position and collision flags when there is a player, to
// one trace line.
void TraceRunState(const eng::World& world, nlohmann::json& line);

}  // namespace game
