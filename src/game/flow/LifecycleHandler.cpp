#include "game/flow/LifecycleHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/platform/OsServices.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"

namespace game {

void LifecycleHandler::Install(PauseHook pauseForBackground) {
  pauseForBackground_ = pauseForBackground;
  eng::AppLifecycle::SetGameHandler(&LifecycleHandler::OnAppEvent);
}

void LifecycleHandler::OnAppEvent(eng::AppEvent event) {
  switch (event) {
    case eng::AppEvent::EnterBackground:
      if (pauseForBackground_) pauseForBackground_();
      eng::SetScreenSleepAllowed(true);
      SaveData::Flush();
      break;
    case eng::AppEvent::EnterForeground:
      eng::SetScreenSleepAllowed(false);  // in front again: the screen stays on
      // The engine gives the sound back as it was; a paused level keeps it off.
      if (Run().flags.paused) eng::Audio::setPaused(true);
      break;
    case eng::AppEvent::LowMemory:
    case eng::AppEvent::Terminating:
      SaveData::Flush();
      break;
  }
}

void TraceApp(const eng::World&, nlohmann::json& line) {
  const eng::AppLifecycle* app = eng::AppLifecycle::Current();
  line["app"] = {{"background", app && app->inBackground()},
                 {"screenAwake", !eng::ScreenSleepAllowed()}};
}

}  // namespace game
