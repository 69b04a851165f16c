#pragma once
// The keys the game reads, whatever device pressed them: a gamepad button or a replayed line
// arrives as the same Key as the keyboard's.
#include <cstdint>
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
  Count
};

constexpr int kKeyCount = static_cast<int>(Key::Count);

// "Left", "A", "7", "Space", ...; "None" for Key::None.
std::string_view KeyName(Key key);
// Case-insensitive inverse of KeyName; Key::None for a name it does not know.
Key KeyFromName(std::string_view name);

}  // namespace eng
