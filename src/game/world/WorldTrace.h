#pragma once
// The world objects in the frame trace: eggs, hidden eggs, moving platforms, collectibles and
// hazards, under the key "world" (docs/trace.md).
#include <nlohmann/json_fwd.hpp>

namespace eng {
class World;
}

namespace game {

void TraceWorld(const eng::World& world, nlohmann::json& line);

}  // namespace game
