/*
 * Adds the bonus state to one trace line without changing the game. A single pass over the scene's
 * live objects gathers the entrances into an array and the stage and outro into one object each;
 * what is not found is written as an empty array or null.
 */
#include "game/flow/BonusTrace.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/flow/BonusStage.h"
#include "game/flow/BonusTrigger.h"
#include "game/flow/OutroManager.h"

namespace game {

void TraceBonus(const eng::World& world, nlohmann::json& line) {
  nlohmann::json entrances = nlohmann::json::array();
  nlohmann::json stage = nullptr;
  nlohmann::json outro = nullptr;
  // Only while tracing: one pass over the scene's objects.
  for (const auto& object : world.objects()) {
    const eng::GameObject& o = *object;
    if (o.destroyed() || !o.activeInHierarchy()) continue;
    if (const auto* entrance = o.Get<BonusTrigger>()) {
      // The standing time can run below zero, so it is clamped, then rounded to milliseconds:
      // 1.23456 gives 1.235 and -0.01 gives 0.
      const double left = std::max(0.0, std::round(double(entrance->timeLeft()) * 1000) / 1000);
      entrances.push_back({{"name", o.name()},
                           {"kind", entrance->keyTrigger ? "key" : "timed"},
                           {"state", entrance->StateName()},
                           {"timeLeft", left},
                           {"touched", entrance->touched()},
                           {"checkPointNo", entrance->checkPointNo}});
    } else if (const auto* bonus = o.Get<BonusStage>()) {
      // Assigned, not appended: with several stages in a scene the last one visited is reported.
      stage = {{"state", bonus->StateName()}};
      if (bonus->platform)
        stage["platformY"] = std::round(double(bonus->platform->position().y) * 1000) / 1000;
    } else if (const auto* manager = o.Get<OutroManager>()) {
      outro = {{"step", manager->step()}};
    }
  }
  nlohmann::json& b = line["bonus"];
  b["keyTaken"] = Run().flags.enableBonusStage;
  b["entrances"] = std::move(entrances);
  b["stage"] = std::move(stage);
  b["outro"] = std::move(outro);
}

}  // namespace game
