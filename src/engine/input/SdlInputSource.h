#pragma once
// Turns SDL's events into InputState changes: keyboard, mouse (as a touch), fingers, and
// gamepads through SDL_GameController, whose buttons and stick have keys of their own.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/core/Canvas.h"
#include "engine/core/Math.h"
#include "engine/input/InputState.h"

union SDL_Event;
struct _SDL_GameController;

namespace eng {

// The UI canvas the pointer positions are given in.
constexpr Vec2 kCanvasSize{float(kCanvasWidth), float(kCanvasHeight)};

// Maps a pointer position to canvas coordinates. `point` is the mouse position in window
// pixels when `normalized` is false, or a finger position in 0..1 of the window when true (as
// SDL reports them; with a renderer logical size SDL has already rescaled both to the logical
// viewport). The default stretches the whole window over the canvas, origin top left.
using PointerToCanvas = std::function<Vec2(Vec2 point, bool normalized)>;

// What the application, not the game, has to act on after a pump.
struct InputPumpResult {
  bool quit = false;       // window closed or the system asks the app to end
  bool back = false;       // the Android back key (or Backspace) went down
  bool focusLost = false;  // window or app went to the background
  bool focusGained = false;
};

class SdlInputSource {
 public:
  // Gamepad button and stick mapping, in one place so the settings help can show it.
  static constexpr float kStickPress = 0.5f;     // stick past this holds the direction key
  static constexpr float kStickRelease = 0.35f;  // and below this lets go (no flicker at the edge)
  static constexpr int kMaxGamepads = 8;

  // Starts SDL's game controller support; pads already plugged in arrive as "added" events.
  SdlInputSource();
  ~SdlInputSource();
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  void SetPointerToCanvas(PointerToCanvas toCanvas) { toCanvas_ = std::move(toCanvas); }

  // Takes every pending SDL event. With `liveInput` false (a replay runs) device input is
  // dropped and only quitting is reported; gamepads are still opened and closed.
  InputPumpResult Pump(InputState& state, bool liveInput = true);
  // One event; Pump calls it for each. Public so that an app that polls events itself can pass
  // them on.
  void HandleEvent(const SDL_Event& event, InputState& state, bool liveInput,
                   InputPumpResult& result);

  int ConnectedGamepads() const;

 private:
  struct Pad {
    _SDL_GameController* controller = nullptr;
    std::int32_t instance = -1;
    bool stickLeft = false, stickRight = false, stickUp = false, stickDown = false;
  };
  struct Finger {
    std::int64_t touch = 0;
    std::int64_t finger = 0;
    int id = 0;  // 0: free slot (0 is the mouse's id, never a finger's)
  };
  // Each pad holds keys under two sources, buttons and the stick, so unplugging it lets go of
  // both.
  static int ButtonSource(int pad) { return InputState::kFirstDeviceSource + 2 * pad; }
  static int StickSource(int pad) { return ButtonSource(pad) + 1; }

  int PadIndex(std::int32_t instance) const;
  void AddPad(int deviceIndex);
  void RemovePad(std::int32_t instance, InputState& state, bool liveInput);
  void StickAxis(Pad& pad, int padIndex, int axis, float value, InputState& state);
  void LoseFocus(InputState& state);
  int FingerId(std::int64_t touch, std::int64_t finger, bool create);
  Vec2 ToCanvas(Vec2 point, bool normalized, std::uint32_t windowId) const;

  PointerToCanvas toCanvas_;
  std::array<Pad, kMaxGamepads> pads_{};
  std::array<Finger, InputState::kMaxPointers - 1> fingers_{};
  bool controllerSubsystem_ = false;
};

// How SDL's keys and pad buttons become the game's keys; Key::None for the unmapped ones. Keys go
// by scan code (place on the keyboard); the key code is the fallback for events without one.
Key KeyForSdlScancode(int scancode);
Key KeyForSdlKeycode(std::int32_t keycode);
Key KeyForGamepadButton(int sdlButton);

}  // namespace eng
