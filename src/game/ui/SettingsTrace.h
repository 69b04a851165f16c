#pragma once
// The settings screen's state in the frame trace, under "settings".
#include <nlohmann/json_fwd.hpp>

namespace eng {
class World;
}

namespace game {

void TraceSettings(const eng::World& world, nlohmann::json& line);

}  // namespace game
