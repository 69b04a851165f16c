/*
 * Drains SDL's event queue into an InputState and translates SDL's keys, buttons, sticks, touches
 * and window coordinates into the game's own. Pump passes each event to HandleEvent, which deals
 * with quitting and gamepad connections in any case and with the rest only for live input. The pad
 * slots and finger slots remember which device or touch stands behind a source number or pointer
 * id, so they have to change in step with the state. Requests that concern the application, such
 * as quit, back and focus changes, are returned to the caller in InputPumpResult. The key tables
 * also serve KeyLabel, which names a key for the player.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL.h>

namespace eng {

// Goes by the character a key produces rather than its place; HandleEvent uses it when the scan
// code gives no key.
Key KeyForSdlKeycode(std::int32_t keycode) {
  // SDL's letter codes are consecutive, as are A to Z in Key, so an offset is enough: SDLK_c is 2
  // past SDLK_a and gives Key::C. Reordering the letters or digits in Key would break this.
  if (keycode >= SDLK_a && keycode <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Digit0) + (keycode - SDLK_0));
  switch (keycode) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_AC_BACK:
    case SDLK_BACKSPACE:
      return Key::Back;
    default:
      return Key::None;
  }
}

// Goes by the place of a key on the keyboard. Codes with no counterpart in Key give Key::None,
// which SetKey ignores.
Key KeyForSdlScancode(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
  // SDL counts 1..9 then 0; the game counts 0..9.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (scancode - SDL_SCANCODE_1));
  // Relies on F1 to F12 being consecutive on both sides: F5 is 4 past F1 in each.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
  // The keypad also runs 1 to 9 and then 0 in SDL, so KP_0 is handled in the switch.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Keypad1) + (scancode - SDL_SCANCODE_KP_1));
  switch (scancode) {
    case SDL_SCANCODE_0:
      return Key::Digit0;
    case SDL_SCANCODE_KP_0:
      return Key::Keypad0;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_AC_BACK:
    case SDL_SCANCODE_BACKSPACE:
      return Key::Back;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightCtrl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_MINUS:
      return Key::Minus;
    case SDL_SCANCODE_EQUALS:
      return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET:
      return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH:
      return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON:
      return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return Key::Apostrophe;
    case SDL_SCANCODE_GRAVE:
      return Key::Grave;
    case SDL_SCANCODE_COMMA:
      return Key::Comma;
    case SDL_SCANCODE_PERIOD:
      return Key::Period;
    case SDL_SCANCODE_SLASH:
      return Key::Slash;
    case SDL_SCANCODE_INSERT:
      return Key::Insert;
    case SDL_SCANCODE_DELETE:
      return Key::Delete;
    case SDL_SCANCODE_HOME:
      return Key::Home;
    case SDL_SCANCODE_END:
      return Key::End;
    case SDL_SCANCODE_PAGEUP:
      return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return Key::PageDown;
    default:
      return Key::None;
  }
}

namespace {
// The scan code of a keyboard key, for its label on this layout; 0 for a pad key.
int ScancodeForKey(Key key) {
  // Inverts the table by trying each code in turn, and the lowest match wins: Enter resolves to
  // the main Return key, whose code comes before the keypad's.
  for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc)
    if (KeyForSdlScancode(sc) == key) return sc;
  return 0;
}
}  // namespace

// Fixed texts cover the pad keys and Back; other keys take the name SDL gives for the current
// layout. Left Shift reads "LEFT SHIFT" with video running and "LEFTSHIFT" without, where the name
// comes from KeyName.
std::string KeyLabel(Key key) {
  switch (key) {
    case Key::PadA:
      return "A";
    case Key::PadB:
      return "B";
    case Key::PadX:
      return "X";
    case Key::PadY:
      return "Y";
    case Key::PadBack:
      return "BACK";
    case Key::PadStart:
      return "START";
    case Key::PadLeftStick:
      return "L STICK";
    case Key::PadRightStick:
      return "R STICK";
    case Key::PadLeftShoulder:
      return "LB";
    case Key::PadRightShoulder:
      return "RB";
    case Key::PadUp:
      return "D-PAD UP";
    case Key::PadDown:
      return "D-PAD DOWN";
    case Key::PadLeft:
      return "D-PAD LEFT";
    case Key::PadRight:
      return "D-PAD RIGHT";
    case Key::PadStickLeft:
      return "STICK LEFT";
    case Key::PadStickRight:
      return "STICK RIGHT";
    case Key::PadStickUp:
      return "STICK UP";
    case Key::PadStickDown:
      return "STICK DOWN";
    case Key::Back:
      return "BACKSPACE";
    default:
      break;
  }
  std::string label;
  // The layout's own name for the key needs the video subsystem; without it (headless) the
  // US name stands in.
  if (int sc = ScancodeForKey(key); sc != 0 && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Keycode code = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
    if (const char* name = SDL_GetKeyName(code)) label = name;
  }
  // The pixel font draws ASCII only.
  bool ascii = !label.empty();
  for (unsigned char c : label)
    ascii = ascii && c >= 32 && c < 127;
  // Also taken when SDL has no name for the key and the label is empty. A label such as "É" on the
  // 2 key has bytes above 126 and becomes "2".
  if (!ascii) label = std::string(KeyName(key));
  // Changes ASCII letters only, independent of the locale.
  for (char& c : label)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return label;
}

// Covers buttons only; the stick directions are made into keys by StickAxis.
Key KeyForGamepadButton(int sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
      return Key::PadA;
    case SDL_CONTROLLER_BUTTON_B:
      return Key::PadB;
    case SDL_CONTROLLER_BUTTON_X:
      return Key::PadX;
    case SDL_CONTROLLER_BUTTON_Y:
      return Key::PadY;
    case SDL_CONTROLLER_BUTTON_BACK:
      return Key::PadBack;
    case SDL_CONTROLLER_BUTTON_START:
      return Key::PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return Key::PadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return Key::PadRightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return Key::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return Key::PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::PadRight;
    default:
      return Key::None;  // the guide button belongs to the system
  }
}

SdlInputSource::SdlInputSource() {
  // SDL returns 0 on success. A failure is only logged, and keyboard, mouse and touch go on
  // working without gamepads.
  controllerSubsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllerSubsystem_)
    SDL_LogInfo(SDL_LOG_CATEGORY_INPUT, "No gamepad support (%s)", SDL_GetError());
}

SdlInputSource::~SdlInputSource() {
  // Controllers are closed before the subsystem they belong to is shut down, and it is shut down
  // only if the constructor managed to start it.
  for (Pad& pad : pads_) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
  }
  if (controllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int SdlInputSource::ConnectedGamepads() const {
  int n = 0;
  for (const Pad& pad : pads_)
    n += pad.controller != nullptr;
  return n;
}

InputPumpResult SdlInputSource::Pump(InputState& state, bool liveInput) {
  InputPumpResult result;
  SDL_Event event;
  // Empties the queue even after a quit event, so the result gathers everything that arrived since
  // the last call.
  while (SDL_PollEvent(&event))
    HandleEvent(event, state, liveInput, result);
  return result;
}

int SdlInputSource::PadIndex(std::int32_t instance) const {
  for (int i = 0; i < kMaxGamepads; ++i) {
    // An empty slot is passed over whatever its instance number happens to be.
    if (pads_[i].controller && pads_[i].instance == instance) return i;
  }
  return -1;
}

// Takes a device index, which SDL may give to another pad later; the instance id stored below
// stays with the pad while it is connected. With all slots in use, the pad is ignored.
void SdlInputSource::AddPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // The same pad can be announced more than once; a second slot would let it press its keys from
  // two sources.
  if (PadIndex(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0) return;
  for (Pad& pad : pads_) {
    if (pad.controller) continue;
    pad = Pad{};
    pad.controller = SDL_GameControllerOpen(deviceIndex);
    // The slot's controller is still null here, so the slot remains free for the next pad.
    if (!pad.controller) {
      SDL_LogInfo(SDL_LOG_CATEGORY_INPUT, "Gamepad %d did not open: %s", deviceIndex,
                  SDL_GetError());
      return;
    }
    pad.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.controller));
    SDL_LogInfo(SDL_LOG_CATEGORY_INPUT, "Gamepad connected: %s",
                SDL_GameControllerName(pad.controller));
    return;
  }
}

void SdlInputSource::RemovePad(std::int32_t instance, InputState& state, bool liveInput) {
  int i = PadIndex(instance);
  if (i < 0) return;
  // Without live input this pad's events are not fed into the state, so nothing is released on its
  // behalf.
  if (liveInput) {
    state.ReleaseSource(ButtonSource(i));
    state.ReleaseSource(StickSource(i));
  }
  // Closed before the slot is reset, since the slot holds the only pointer to the controller.
  SDL_GameControllerClose(pads_[i].controller);
  pads_[i] = Pad{};
}

// Turns one axis into two opposite keys. A value of -0.8 on the x axis gives 0.8 to the left
// direction and -0.8 to the right, so at most one of them can pass a positive threshold.
void SdlInputSource::StickAxis(Pad& pad, int padIndex, int axis, float value, InputState& state) {
  // SDL's stick y grows downwards; the game's Vertical grows upwards.
  bool* negative = axis == SDL_CONTROLLER_AXIS_LEFTX ? &pad.stickLeft : &pad.stickUp;
  bool* positive = axis == SDL_CONTROLLER_AXIS_LEFTX ? &pad.stickRight : &pad.stickDown;
  Key negativeKey = axis == SDL_CONTROLLER_AXIS_LEFTX ? Key::PadStickLeft : Key::PadStickUp;
  Key positiveKey = axis == SDL_CONTROLLER_AXIS_LEFTX ? Key::PadStickRight : Key::PadStickDown;
  auto update = [&](bool* held, Key key, float amount) {
    // A held direction is measured against the release threshold and a free one against the press
    // threshold, so with the press value the higher, a stick trembling near one of them does not
    // toggle the key.
    bool now = *held ? amount > kStickRelease : amount > kStickPress;
    // Axis events arrive for each small movement; only a crossing reaches the state.
    if (now == *held) return;
    *held = now;
    state.SetKey(key, now, StickSource(padIndex));
  };
  update(negative, negativeKey, -value);
  update(positive, positiveKey, value);
}

// Maps SDL's pair of touch device and finger to a small pointer id, where id 0 marks a free slot.
// With fingers 1 and 2 down and 1 lifted, the next finger gets 1 again. Returns -1 for an unknown
// finger when create is false, or when all slots are taken.
int SdlInputSource::FingerId(std::int64_t touch, std::int64_t finger, bool create) {
  for (const Finger& f : fingers_) {
    if (f.id != 0 && f.touch == touch && f.finger == finger) return f.id;
  }
  if (!create) return -1;
  // The lowest free id, so the first finger is always 1, as a person writing a file expects.
  for (int id = 1; id <= static_cast<int>(fingers_.size()); ++id) {
    bool used = false;
    for (const Finger& f : fingers_)
      used = used || f.id == id;
    if (used) continue;
    // An unused id means that some slot is free, because there are as many ids as slots and each
    // taken slot has its own.
    for (Finger& f : fingers_) {
      if (f.id == 0) {
        f = Finger{touch, finger, id};
        return id;
      }
    }
  }
  return -1;
}

Vec2 SdlInputSource::ToCanvas(Vec2 point, bool normalized, std::uint32_t windowId) const {
  // An installed mapping takes over completely and is told whether the point is normalized (0 to
  // 1) or in window units.
  if (toCanvas_) return toCanvas_(point, normalized);
  if (normalized) return {point.x * kCanvasSize.x, point.y * kCanvasSize.y};
  int w = 0;
  int h = 0;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
  // No window was found or it has no area; returning the point unscaled avoids a division by zero.
  if (w <= 0 || h <= 0) return point;
  // Scales each axis on its own: x = 400 in a window 800 wide lands at half the canvas width.
  return {point.x * kCanvasSize.x / w, point.y * kCanvasSize.y / h};
}

void SdlInputSource::LoseFocus(InputState& state) {
  // The state lets go of everything; the sticks start over too, so one still pushed when focus
  // comes back presses its direction again once it crosses the threshold.
  state.SetFocus(false);
  // These flags mirror the keys just released in the state. Left at true, they would make
  // StickAxis see no change and swallow the next press.
  for (Pad& pad : pads_)
    pad.stickLeft = pad.stickRight = pad.stickUp = pad.stickDown = false;
  // Fingers held through it are gone from the state; their later moves and lifts are ignored
  // rather than taken for a new touch.
  fingers_.fill(Finger{});
}

void SdlInputSource::HandleEvent(const SDL_Event& event, InputState& state, bool liveInput,
                                 InputPumpResult& result) {
  // Handled during a replay too, so the player can still quit and the pad slots stay current.
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      result.quit = true;
      return;
    case SDL_CONTROLLERDEVICEADDED:
      AddPad(event.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemovePad(event.cdevice.which, state, liveInput);
      return;
    default:
      break;
  }
  // From here on events would change the state, which has to come from the recording alone during
  // a replay. That includes focus.
  if (!liveInput) return;

  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat would otherwise set result.back again and again while the key is held.
      if (event.key.repeat) return;
      // By place on the keyboard; an event with no scan code (synthetic) goes by its key code.
      Key key = KeyForSdlScancode(event.key.keysym.scancode);
      // Also tried for a scan code that the table does not list; if this finds nothing either,
      // SetKey drops the event.
      if (key == Key::None) key = KeyForSdlKeycode(event.key.keysym.sym);
      bool down = event.type == SDL_KEYDOWN;
      state.SetKey(key, down, InputState::kKeyboardSource);
      if (down && key == Key::Back) result.back = true;
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events too; SDL's mouse copies of them would count twice.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
      // A lift needs no position, so it skips the conversion.
      if (event.type == SDL_MOUSEBUTTONUP) {
        state.PointerUp(InputState::kMousePointerId);
        return;
      }
      Vec2 p = ToCanvas({static_cast<float>(event.button.x), static_cast<float>(event.button.y)},
                        false, event.button.windowID);
      state.PointerDown(InputState::kMousePointerId, p);
      return;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      Vec2 p = ToCanvas({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)},
                        false, event.motion.windowID);
      state.PointerMove(InputState::kMousePointerId, p);  // ignored unless the button is down
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse, already counted
      int id =
          FingerId(event.tfinger.touchId, event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      // Either the finger is unknown, for instance because focus was lost while it was down, or no
      // slot was left for it.
      if (id < 0) return;
      if (event.type == SDL_FINGERUP) {
        state.PointerUp(id);
        // Frees the id only after PointerUp has used it. A new finger may take it within the same
        // frame, and PointerDown accepts an id whose pointer is already released.
        for (Finger& f : fingers_) {
          if (f.id == id) f = Finger{};
        }
        return;
      }
      Vec2 p = ToCanvas({event.tfinger.x, event.tfinger.y}, true, event.tfinger.windowID);
      if (event.type == SDL_FINGERDOWN) {
        state.PointerDown(id, p);
      } else {
        state.PointerMove(id, p);
      }
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      int pad = PadIndex(event.cbutton.which);
      if (pad < 0) return;
      state.SetKey(KeyForGamepadButton(event.cbutton.button),
                   event.type == SDL_CONTROLLERBUTTONDOWN, ButtonSource(pad));
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int pad = PadIndex(event.caxis.which);
      if (pad < 0) return;
      if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
          event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
        return;
      // SDL's range is -32768 to 32767, so this gives about -1 to 1.
      StickAxis(pads_[pad], pad, event.caxis.axis, event.caxis.value / 32767.0f, state);
      return;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        LoseFocus(state);
        result.focusLost = true;
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        state.SetFocus(true);
        result.focusGained = true;
      }
      return;
    // Mobile systems report switching away through these application events; they are treated just
    // like the window's focus events. If both arrive, SetFocus ignores the second.
    case SDL_APP_DIDENTERBACKGROUND:
      LoseFocus(state);
      result.focusLost = true;
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      state.SetFocus(true);
      result.focusGained = true;
      return;
    default:
      return;
  }
}

}  // namespace eng
