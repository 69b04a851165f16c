/*
 * The constructor sets the contact defaults; the object's name is replaced only once Start runs.
 */
#include "game/core/FireNameCheck.h"

#include "game/core/Tags.h"

namespace game {

FireNameCheck::FireNameCheck() {
  touchPoints = 200;
  deathTrigger = "redDeath";
  projectileHit = ProjectileHit::PassesThrough;
}

void FireNameCheck::Start() {
  gameObject().setName(std::string(names::kRedFlame));
}

}  // namespace game
