#pragma once
// When a level shows its touch buttons: the player's choice, kept in the preferences as
// "touchButtons" (set on the settings screen), and in its automatic mode whether this device is
// played by touch. The level's controls and the settings page both ask it.

namespace game {

class TouchButtons {
 public:
  enum class Mode { Automatic = 0, Always = 1, Never = 2 };
  static Mode StoredMode();
  static void StoreMode(Mode mode);
  // Automatic: once the device has a touch screen or a finger touched this run; not on a
  // desktop played with keyboard or gamepad.
  static bool Shown();
  // Whether a finger touched the screen since the program started is Session().touchSeen
  // (RunState.h).
  // Notes a finger among this frame's pointers (the mouse is not one).
  static void WatchForTouch();
};

}  // namespace game
