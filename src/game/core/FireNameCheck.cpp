/*
 * Fills in the contact settings that a flame inherits from Touchable.
 */
#include "game/core/FireNameCheck.h"

namespace game {

FireNameCheck::FireNameCheck() {
  touchPoints = 200;
  deathTrigger = "redDeath";
  projectileHit = ProjectileHit::PassesThrough;
}

}  // namespace game
