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

// The run state's groups of the frame trace (FrameTrace.h): "run" (the shared values and flags),
// "save" (the saved record, null without one) and "player" (position, facing and collision
// flags; left out when there is no player).
void TraceRun(const eng::World& world, nlohmann::json& line);
void TraceSave(const eng::World& world, nlohmann::json& line);
void TracePlayer(const eng::World& world, nlohmann::json& line);

}  // namespace game
