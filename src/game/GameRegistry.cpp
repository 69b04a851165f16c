#include "game/GameRegistry.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/ButtonPosition.h"
#include "game/core/CameraTarget.h"
#include "game/core/Controller2D.h"
#include "game/core/Controls.h"
#include "game/core/PlayerController.h"

namespace game {

void RegisterGameComponents() {
  auto& r = eng::ComponentRegistry::Get();
  r.Register<Controller2D>("Controller2D");
  r.Register<PlayerController>("PlayerController");
  r.Register<Controls>("Controls");
  r.Register<ButtonPosition>("ButtonPosition");
  r.Register<CameraTarget>("CameraTarget");
}

}  // namespace game
