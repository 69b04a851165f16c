#pragma once
// The bonus entrances, the bonus stage and the outro in the frame trace, under the key "bonus"
// (docs/trace.md).
#include <nlohmann/json_fwd.hpp>

namespace eng {
class World;
}

namespace game {

void TraceBonus(const eng::World& world, nlohmann::json& line);

}  // namespace game
