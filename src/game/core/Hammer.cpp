/*
 * Destroys its own object on the first update that finds projectileNo nonzero, fireballs included.
 */
#include "game/core/Hammer.h"

#include "engine/core/World.h"
#include "game/core/PlayerController.h"

namespace game {

void Hammer::Update() {
  if (PlayerController::projectileNo != 0) gameObject().world().Destroy(&gameObject());
}

}  // namespace game
