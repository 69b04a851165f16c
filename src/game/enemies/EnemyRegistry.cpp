/*
 * Binds enemy component classes to the name strings under which the engine's registry knows them.
 * The boss's parts, the snake's spit and the music switch are entered beside the ordinary enemies.
 */
#include "game/enemies/EnemyRegistry.h"

#include "engine/core/FieldCodecs.h"
#include "game/enemies/Bat.h"
#include "game/enemies/Boss.h"
#include "game/enemies/BossHead.h"
#include "game/enemies/BossProjectile.h"
#include "game/enemies/BossThemeManager.h"
#include "game/enemies/Coyote.h"
#include "game/enemies/Crow.h"
#include "game/enemies/EnemyController.h"
#include "game/enemies/Frog.h"
#include "game/enemies/Octopus.h"
#include "game/enemies/Pig.h"
#include "game/enemies/Skull.h"
#include "game/enemies/Snail.h"
#include "game/enemies/Snake.h"
#include "game/enemies/SnakeProjectile.h"
#include "game/enemies/Spider.h"
#include "game/enemies/Swordfish.h"

namespace game {

void RegisterEnemyComponents() {
  // Held by reference, so the entries land in the shared registry and not in a copy.
  auto& r = eng::ComponentRegistry::Get();
  r.Register<EnemyController>("EnemyController");  // a plain enemy that stands and dies
  // The string, not the class name, is what level data has to match, so changing one means
  // changing the levels that use it.
  r.Register<Snail>("Snail");
  r.Register<Skull>("Skull");
  r.Register<Snake>("Snake");
  r.Register<SnakeProjectile>("SnakeProjectile");
  r.Register<Frog>("Frog");
  r.Register<Crow>("Crow");
  r.Register<Bat>("Bat");
  r.Register<Spider>("Spider");
  r.Register<Octopus>("Octopus");
  r.Register<Pig>("Pig");
  r.Register<Swordfish>("Swordfish");
  r.Register<Coyote>("Coyote");
  r.Register<Boss>("Boss");
  r.Register<BossHead>("BossHead");
  r.Register<BossProjectile>("BossProjectile");
  r.Register<BossThemeManager>("BossThemeManager");
}

}  // namespace game
