#include "app/Registry.h"

#include "app/SandboxDemo.h"
#include "engine/Runtime.h"
#include "game/GameRegistry.h"
#include "monetization/MonetizationRegistry.h"

namespace app {

void RegisterAllComponents() {
  eng::RegisterEngineComponents();
  TavroMonetization::RegisterMonetizationComponents();
  game::RegisterGameComponents();
  static bool registered = false;  // once per program, however many tests ask for it
  if (registered) return;
  registered = true;
  eng::ComponentRegistry::Get().Register<SandboxDemo>("SandboxDemo");
}

}  // namespace app
