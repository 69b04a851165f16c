#pragma once
// The keys the game reads, whatever device pressed them. Keyboard keys name places on the
// keyboard (scan codes, named after a US layout), so a binding stays on the same key whatever the
// layout; gamepad buttons have keys of their own.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

enum class Key : std::uint8_t {
  None,
  Left,
  Right,
  Up,
  Down,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Escape,
  Enter,
  Back,  // the Android back key, and Backspace on a keyboard
  // The rest of a desktop keyboard, so any key can be bound to an action.
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Tab,
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  LeftAlt,
  RightAlt,
  Minus,
  Equals,
  LeftBracket,
  RightBracket,
  Backslash,
  Semicolon,
  Apostrophe,
  Grave,
  Comma,
  Period,
  Slash,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  // Gamepad buttons and the left stick's four directions, in SDL_GameController's layout
  // (A is the bottom face button).
  PadA,
  PadB,
  PadX,
  PadY,
  PadBack,
  PadStart,
  PadLeftStick,
  PadRightStick,
  PadLeftShoulder,
  PadRightShoulder,
  PadUp,
  PadDown,
  PadLeft,
  PadRight,
  PadStickLeft,
  PadStickRight,
  PadStickUp,
  PadStickDown,
  Count
};

constexpr int kKeyCount = static_cast<int>(Key::Count);

// "Left", "A", "7", "Space", ...; "None" for Key::None.
std::string_view KeyName(Key key);
// Case-insensitive inverse of KeyName; Key::None for a name it does not know.
Key KeyFromName(std::string_view name);
// A gamepad button or stick direction, not a keyboard key.
constexpr bool IsPadKey(Key key) {
  return key >= Key::PadA && key < Key::Count;
}
// What to show a player for a key: the label of the key at that place on this keyboard's layout
// ("Q" on an AZERTY keyboard for Key::A, which is where A sits on a US keyboard), or for a pad
// button its usual name ("A", "START"). In capitals; falls back to KeyName.
std::string KeyLabel(Key key);

}  // namespace eng
