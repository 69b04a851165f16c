/*
 * Checked on every update, so a weapon restored from the save removes it too.
 */
#include "game/core/Hammer.h"

#include "engine/core/World.h"
#include "game/core/RunState.h"

namespace game {

void Hammer::Update() {
  if (Run().projectileNo != Weapon::None) gameObject().world().Destroy(&gameObject());
}

}  // namespace game
