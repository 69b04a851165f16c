#pragma once
// The window as the player sets it: fullscreen on or off (also F11 and Alt+Enter on any screen)
// and whole-number scaling of the canvas for crisp pixels. Both are kept in the preferences
// ("fullscreen", "integerScale": 1 or 0) and applied at once, and again at the next launch.
#include "engine/input/InputState.h"

namespace eng {

class RenderDevice;

class Display {
 public:
  // The app points this at its device and applies what is stored.
  static void SetDevice(RenderDevice* device);
  static void ApplyStored();

  static bool fullscreen();
  static void setFullscreen(bool on);
  static bool integerScale();
  static void setIntegerScale(bool on);

  // F11 or Alt+Enter went down this frame: toggles fullscreen. True when it did.
  static bool HandleKeys(const InputState& input);
  // Enter pressed with Alt held belongs to the window, not to the screen's buttons.
  static bool IsFullscreenChord(const InputState& input);

 private:
  static inline RenderDevice* device_ = nullptr;
  static inline bool integerScale_ = true;
};

}  // namespace eng
