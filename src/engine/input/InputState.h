#pragma once
// Everything the game may ask about input in one frame: keys held, pressed and released this
// frame, the raw axes, the pointers (touches and the mouse), and window focus. Devices, the
// recorder and the replay all go through this one class, so game code never asks where input
// came from.
#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace eng {

enum class Axis : std::uint8_t { Horizontal, Vertical };

// A touch or the held left mouse button, in canvas coordinates.
struct Pointer {
  int id = 0;
  Vec2 position;
  Vec2 pressPosition;     // where it went down
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame; listed for this one frame more, then gone
  bool Held() const { return !released; }
  // Exact, not the game's "close enough" Vec2 equality: a replay must match to the bit.
  bool operator==(const Pointer& o) const {
    return id == o.id && position.x == o.position.x && position.y == o.position.y &&
           pressPosition.x == o.pressPosition.x && pressPosition.y == o.pressPosition.y &&
           pressed == o.pressed && released == o.released;
  }
};

// A change of state, as the frame log, the recorder and the replay see it.
struct InputEvent {
  enum class Type : std::uint8_t {
    KeyDown,
    KeyUp,
    PointerDown,
    PointerMove,
    PointerUp,
    FocusLost,
    FocusGained
  };
  Type type = Type::KeyDown;
  Key key = Key::None;  // key events
  int pointer = 0;      // pointer events
  Vec2 position;        // pointer down and move
  bool operator==(const InputEvent& o) const {
    return type == o.type && key == o.key && pointer == o.pointer && position.x == o.position.x &&
           position.y == o.position.y;
  }
};

class InputState {
 public:
  // Ten fingers and the mouse; further touches are ignored until one lifts.
  static constexpr int kMaxPointers = 11;
  // The mouse's left button is this pointer; fingers get the ids from 1 up.
  static constexpr int kMousePointerId = 0;
  // Who holds a key. A key is held while any source holds it, so letting go of Space on the
  // keyboard does not release a gamepad's A that is still down.
  static constexpr int kKeyboardSource = 0;
  static constexpr int kReplaySource = 1;
  static constexpr int kFirstDeviceSource = 2;
  static constexpr int kSourceCount = 32;

  InputState();

  // Starts a frame: forgets what was pressed and released last frame and drops lifted pointers.
  void BeginFrame();

  void SetKey(Key key, bool down, int source = kKeyboardSource);
  // Lets go of every key `source` holds (a gamepad was unplugged).
  void ReleaseSource(int source);
  void PointerDown(int id, Vec2 canvasPosition);
  void PointerMove(int id, Vec2 canvasPosition);
  void PointerUp(int id);
  // Losing focus also lets go of every key and pointer, so nothing sticks after switching away.
  void SetFocus(bool focused);
  // Feeds a logged event back in (the replay).
  void Apply(const InputEvent& event, int source = kReplaySource);

  bool GetKey(Key key) const { return held_[Index(key)] != 0; }
  bool GetKeyDown(Key key) const { return pressed_[Index(key)]; }
  bool GetKeyUp(Key key) const { return released_[Index(key)]; }

  // −1, 0 or +1. Horizontal: Right/D positive, Left/A negative; Vertical: Up/W positive,
  // Down/S negative; the pad's d-pad and stick count the same. Both directions held cancel to
  // 0; two keys of one direction count once.
  float GetAxisRaw(Axis axis) const;
  // "Horizontal" or "Vertical"; 0 for any other name.
  float GetAxisRaw(std::string_view name) const;

  std::span<const Pointer> Pointers() const { return {pointers_.data(), pointerCount_}; }
  const Pointer* FindPointer(int id) const;

  bool HasFocus() const { return focused_; }
  bool FocusLostThisFrame() const { return focusLost_; }
  bool FocusGainedThisFrame() const { return focusGained_; }

  // The changes made since BeginFrame, in order.
  std::span<const InputEvent> FrameEvents() const { return events_; }

  // Compares what game code can observe (not which device holds a key).
  bool operator==(const InputState& o) const;

 private:
  static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
  Pointer* Find(int id);
  void Log(const InputEvent& event);

  std::array<std::uint32_t, kKeyCount> held_{};  // one bit per source
  std::bitset<kKeyCount> pressed_;
  std::bitset<kKeyCount> released_;
  std::array<Pointer, kMaxPointers> pointers_{};
  std::size_t pointerCount_ = 0;
  bool focused_ = true;
  bool focusLost_ = false;
  bool focusGained_ = false;
  std::vector<InputEvent> events_;
};

}  // namespace eng
