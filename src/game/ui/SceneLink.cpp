/*
 * Loads the scene named in its scene field, asynchronously, when its Load handler is called
 * through the world.
 */
#include "game/ui/SceneLink.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"

namespace game {

void SceneLink::Fields(eng::FieldTable<SceneLink>& t) {
  t.Field("scene", &SceneLink::scene);
  t.Handler("Load", &SceneLink::Load);
}

void SceneLink::Load() {
  gameObject().world().LoadSceneAsync(scene);
}

}  // namespace game
