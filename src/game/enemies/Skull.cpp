/*
 * Runs the common start, then overwrites whatever name the level gave.
 */
#include "game/enemies/Skull.h"

#include "game/core/Tags.h"

namespace game {

void Skull::Start() {
  EnemyController::Start();
  gameObject().setName(std::string(names::kSkull));
}

}  // namespace game
