#pragma once
// Input as game code reads it: the state of the current frame, whatever device it came from.
#include <string_view>

#include "engine/input/InputState.h"

namespace eng {

class Input {
 public:
  static const InputState& state() { return *Current(); }
  static float GetAxisRaw(std::string_view axis) { return Current()->GetAxisRaw(axis); }
  static bool GetKey(Key key) { return Current()->GetKey(key); }
  static bool GetKeyDown(Key key) { return Current()->GetKeyDown(key); }
  static bool GetKeyUp(Key key) { return Current()->GetKeyUp(key); }

  // The app (or a test) owns the state and points the game at it.
  static void SetState(InputState* state) { state_ = state; }
  // Tests script input through this.
  static InputState& Mutable() { return *Current(); }

 private:
  static InputState* Current() {
    static InputState fallback;
    return state_ ? state_ : &fallback;
  }
  static inline InputState* state_ = nullptr;
};

}  // namespace eng
