#pragma once
// What the game does when the phone hides it, brings it back, runs low on memory or ends it (the
// engine's AppLifecycle calls it the moment the system says so). Going to the background pauses
// a running level, so it comes back at the pause menu, and makes sure the last save is on disk;
// coming back keeps a paused level silent until the player resumes.
#include <nlohmann/json.hpp>

#include "engine/AppLifecycle.h"

namespace eng {
class World;
}

namespace game {

class LifecycleHandler {
 public:
  // Pauses the running level, if there is one; false when there is none.
  using PauseHook = bool (*)();

  // Makes this the engine's game handler; RegisterGameComponents calls it, with the pause menu's
  // way to pause a level (the menus sit above the level flow, so they are handed in).
  static void Install(PauseHook pauseForBackground);
  static void OnAppEvent(eng::AppEvent event);

 private:
  static inline PauseHook pauseForBackground_ = nullptr;
};

// The trace group "app": whether the app is in the background and the screen kept awake.
void TraceApp(const eng::World& world, nlohmann::json& line);

}  // namespace game
