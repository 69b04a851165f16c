#include "app/Registry.h"

#include "app/SandboxDemo.h"
#include "engine/Runtime.h"
#include "game/GameRegistry.h"
#include "game/enemies/EnemyRegistry.h"
#include "game/flow/SaveManager.h"

namespace app {

void RegisterAllComponents() {
  eng::RegisterEngineComponents();
  game::RegisterGameComponents();
  game::RegisterEnemyComponents();
  eng::ComponentRegistry::Get().Register<game::SaveManager>("SaveManager");
  eng::ComponentRegistry::Get().Register<SandboxDemo>("SandboxDemo");
}

}  // namespace app
