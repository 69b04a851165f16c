#pragma once
// What the back key of a phone (and Escape) does on a menu screen. Each step out is a BackKey on
// a UI object: a dialog's closes that dialog, the screen's own (on its canvas) leaves the screen
// or asks to quit. A press runs only the top-most shown one (the last drawn), so an open dialog
// closes before the screen underneath reacts. Levels have the pause menu instead (PlayPause).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"

namespace game {

class BackKey : public eng::Behaviour {
 public:
  std::vector<eng::UiHandler> onBack;  // level data: what this step does

  static void Fields(eng::FieldTable<BackKey>& t);
  void Update() override;
};

// A panel shown and hidden by buttons or a BackKey (the quit question of the main menu).
class Panel : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<Panel>& t);
  void Show();
  void Hide();
};

}  // namespace game
