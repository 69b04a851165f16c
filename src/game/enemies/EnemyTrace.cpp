#include "game/enemies/EnemyTrace.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/core/Tags.h"
#include "game/enemies/Coyote.h"
#include "game/enemies/EnemyController.h"
#include "game/enemies/Frog.h"

namespace game {

void TraceEnemies(const eng::World& world, nlohmann::json& line) {
  nlohmann::json& enemies = line["enemies"];
  enemies = nlohmann::json::array();
  // A tag index look-up, not a scene search; the buffer is kept between frames.
  static std::vector<eng::GameObject*> tagged;
  world.FindAllWithTag(tags::kEnemy, tagged);
  for (const eng::GameObject* object : tagged) {
    const auto* touchable = object->Get<Touchable>();
    if (!touchable) continue;
    nlohmann::json e;
    e["kind"] = touchable->typeName();
    e["name"] = object->name();
    e["position"] = {object->position().x, object->position().y};
    bool alive = true;
    bool activated = true;
    if (const auto* enemy = dynamic_cast<const EnemyController*>(touchable)) {
      alive = !enemy->dead();
      activated = enemy->allowMovement;
      e["hasShell"] = enemy->hasShell;
      if (const auto* frog = dynamic_cast<const Frog*>(enemy)) {
        e["jumped"] = frog->hasJumped();
        e["landings"] = frog->landings();
      }
    } else if (const auto* coyote = dynamic_cast<const Coyote*>(touchable)) {
      alive = !coyote->isDead();
      activated = coyote->inPlay();
      e["damaged"] = coyote->isDamaged();
    }
    e["alive"] = alive;
    e["activated"] = activated;
    enemies.push_back(std::move(e));
  }
}

}  // namespace game
