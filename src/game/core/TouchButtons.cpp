/*
 * Settles whether on-screen buttons are drawn, weighing a stored preference against signs of touch
 * noticed during the run.
 */
#include "game/core/TouchButtons.h"

#include "engine/input/Input.h"
#include "engine/platform/OsServices.h"
#include "engine/platform/Preferences.h"
#include "game/core/RunState.h"

namespace game {

TouchButtons::Mode TouchButtons::StoredMode() {
  int mode = eng::Prefs().GetInt("touchButtons", 0);
  // A missing entry reads as 0, and 0 or an unknown number falls back to Automatic.
  return mode == 1 ? Mode::Always : mode == 2 ? Mode::Never : Mode::Automatic;
}

void TouchButtons::StoreMode(Mode mode) {
  eng::Prefs().SetInt("touchButtons", int(mode));
  eng::Prefs().Save();
}

void TouchButtons::WatchForTouch() {
  if (Session().touchSeen) return;
  for (const eng::Pointer& p : eng::Input::state().Pointers())
    if (p.id != eng::InputState::kMousePointerId) Session().touchSeen = true;
}

bool TouchButtons::Shown() {
  switch (StoredMode()) {
    case Mode::Always:
      return true;
    case Mode::Never:
      return false;
    case Mode::Automatic:
      break;
  }
  // Polled before the test, so a finger landing this frame counts at once.
  WatchForTouch();
  return Session().touchSeen || eng::HasTouchScreen();
}

}  // namespace game
