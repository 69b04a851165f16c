#include "game/GameRegistry.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/ButtonPosition.h"
#include "game/core/CameraTarget.h"
#include "game/core/Controller2D.h"
#include "game/core/Controls.h"
#include "game/core/FireNameCheck.h"
#include "game/core/Hammer.h"
#include "game/core/PlayerController.h"
#include "game/core/Projectile.h"
#include "game/core/ValueText.h"
#include "game/core/VitalityBar.h"
#include "game/world/Eggplant.h"
#include "game/world/Fruits.h"
#include "game/world/Milk.h"

namespace game {

void RegisterGameComponents() {
  auto& r = eng::ComponentRegistry::Get();
  r.Register<Controller2D>("Controller2D");
  r.Register<PlayerController>("PlayerController");
  r.Register<Controls>("Controls");
  r.Register<ButtonPosition>("ButtonPosition");
  r.Register<CameraTarget>("CameraTarget");
  r.Register<VitalityBar>("VitalityBar");
  r.Register<ValueText>("ValueText");
  r.Register<Projectile>("Projectile");
  r.Register<Hammer>("Hammer");
  r.Register<FireNameCheck>("FireNameCheck");
  r.Register<Fruits>("Fruits");
  r.Register<Milk>("Milk");
  r.Register<Eggplant>("Eggplant");
}

}  // namespace game
