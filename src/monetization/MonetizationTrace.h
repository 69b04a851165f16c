#pragma once
// The trace's "ads" field: what the ad manager, its networks, the rate prompt and the analytics
// queue are doing this frame (docs/trace.md).
#include <nlohmann/json.hpp>

#include "engine/core/World.h"

namespace TavroMonetization {
void TraceMonetization(const eng::World& world, nlohmann::json& line);
}
