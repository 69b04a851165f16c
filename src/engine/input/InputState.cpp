/*
 * Folds changes from devices or a replay into the state of one frame. BeginFrame has to run first
 * in each frame, because it clears the edge flags and the event log that the later calls fill. The
 * setters log an event only when something really changed, so the log lists changes in the order
 * they took effect. Held keys are kept as one bit per source, and live pointers sit packed at the
 * front of a fixed array.
 */
#include "engine/input/InputState.h"

#include <algorithm>

namespace eng {

InputState::InputState() {
  // Clearing a vector keeps its capacity, so it allocates again only when a frame logs more events
  // than there has been room for.
  events_.reserve(64);
}

void InputState::BeginFrame() {
  pressed_.reset();
  released_.reset();
  focusLost_ = false;
  focusGained_ = false;
  events_.clear();
  // Packs the pointers still down to the front in their old order; kept never passes i, so no
  // unread entry is overwritten. If the second of three was lifted, the third moves to slot 1 and
  // the count becomes 2.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pointerCount_; ++i) {
    if (pointers_[i].released) continue;
    pointers_[kept] = pointers_[i];
    pointers_[kept].pressed = false;
    ++kept;
  }
  pointerCount_ = kept;
}

void InputState::Log(const InputEvent& event) {
  events_.push_back(event);
}

void InputState::SetKey(Key key, bool down, int source) {
  // Checked before the shift below, since shifting by a negative amount or by 32 and more is
  // undefined.
  if (key == Key::None || key == Key::Count || source < 0 || source >= kSourceCount) return;
  std::uint32_t bit = 1u << source;
  // Only the first holder and the last release count. If sources 0 and 2 press one key, holders
  // goes to 1, then 5; source 0 letting go leaves 4 and logs nothing, and source 2 letting go
  // reaches 0 and logs KeyUp.
  std::uint32_t& holders = held_[Index(key)];
  if (down) {
    if (holders == 0) {
      pressed_.set(Index(key));
      Log({InputEvent::Type::KeyDown, key});
    }
    holders |= bit;
  } else if (holders & bit) {
    holders &= ~bit;
    if (holders == 0) {
      released_.set(Index(key));
      Log({InputEvent::Type::KeyUp, key});
    }
  }
}

void InputState::ReleaseSource(int source) {
  for (int k = 1; k < kKeyCount; ++k)
    SetKey(static_cast<Key>(k), false, source);
}

Pointer* InputState::Find(int id) {
  for (std::size_t i = 0; i < pointerCount_; ++i) {
    if (pointers_[i].id == id) return &pointers_[i];
  }
  return nullptr;
}

const Pointer* InputState::FindPointer(int id) const {
  return const_cast<InputState*>(this)->Find(id);
}

void InputState::PointerDown(int id, Vec2 canvasPosition) {
  Pointer* p = Find(id);
  if (p && !p->released) {  // a down we already know: treat as a move
    PointerMove(id, canvasPosition);
    return;
  }
  if (!p) {
    // With the array full the touch is dropped, and its later moves and lifts find no pointer.
    if (pointerCount_ == pointers_.size()) return;
    p = &pointers_[pointerCount_++];
  }
  *p = Pointer{id, canvasPosition, canvasPosition, true, false};
  Log({InputEvent::Type::PointerDown, Key::None, id, canvasPosition});
}

void InputState::PointerMove(int id, Vec2 canvasPosition) {
  Pointer* p = Find(id);
  if (!p || p->released) return;
  if (p->position.x == canvasPosition.x && p->position.y == canvasPosition.y) return;
  p->position = canvasPosition;
  Log({InputEvent::Type::PointerMove, Key::None, id, canvasPosition});
}

void InputState::PointerUp(int id) {
  Pointer* p = Find(id);
  if (!p || p->released) return;
  p->released = true;
  Log({InputEvent::Type::PointerUp, Key::None, id});
}

void InputState::SetFocus(bool focused) {
  if (focused == focused_) return;
  if (!focused) {
    // Clears the bits of all sources at once. The releases are logged before FocusLost, so a
    // replay has already let go of its keys when that event arrives.
    for (int k = 1; k < kKeyCount; ++k) {
      if (held_[k] == 0) continue;
      held_[k] = 0;
      released_.set(k);
      Log({InputEvent::Type::KeyUp, static_cast<Key>(k)});
    }
    for (std::size_t i = 0; i < pointerCount_; ++i)
      PointerUp(pointers_[i].id);
  }
  focused_ = focused;
  (focused ? focusGained_ : focusLost_) = true;
  Log({focused ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost});
}

void InputState::Apply(const InputEvent& event, int source) {
  switch (event.type) {
    case InputEvent::Type::KeyDown:
      SetKey(event.key, true, source);
      break;
    case InputEvent::Type::KeyUp:
      SetKey(event.key, false, source);
      break;
    case InputEvent::Type::PointerDown:
      PointerDown(event.pointer, event.position);
      break;
    case InputEvent::Type::PointerMove:
      PointerMove(event.pointer, event.position);
      break;
    case InputEvent::Type::PointerUp:
      PointerUp(event.pointer);
      break;
    case InputEvent::Type::FocusLost:
      SetFocus(false);
      break;
    case InputEvent::Type::FocusGained:
      SetFocus(true);
      break;
  }
}

float InputState::GetAxisRaw(Axis axis) const {
  auto any = [this](Key a, Key b, Key c, Key d) {
    return GetKey(a) || GetKey(b) || GetKey(c) || GetKey(d);
  };
  bool positive = axis == Axis::Horizontal
                      ? any(Key::Right, Key::D, Key::PadRight, Key::PadStickRight)
                      : any(Key::Up, Key::W, Key::PadUp, Key::PadStickUp);
  bool negative = axis == Axis::Horizontal
                      ? any(Key::Left, Key::A, Key::PadLeft, Key::PadStickLeft)
                      : any(Key::Down, Key::S, Key::PadDown, Key::PadStickDown);
  return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

float InputState::GetAxisRaw(std::string_view name) const {
  if (name == "Horizontal") return GetAxisRaw(Axis::Horizontal);
  if (name == "Vertical") return GetAxisRaw(Axis::Vertical);
  return 0;
}

bool InputState::operator==(const InputState& o) const {
  for (int k = 0; k < kKeyCount; ++k) {
    // The masks themselves may differ: the keyboard holds a key as 1, the replay as 2, and both
    // count as held.
    if ((held_[k] != 0) != (o.held_[k] != 0)) return false;
  }
  return pressed_ == o.pressed_ && released_ == o.released_ && focused_ == o.focused_ &&
         focusLost_ == o.focusLost_ && focusGained_ == o.focusGained_ &&
         std::equal(Pointers().begin(), Pointers().end(), o.Pointers().begin(),
                    o.Pointers().end()) &&
         std::equal(events_.begin(), events_.end(), o.events_.begin(), o.events_.end());
}

}  // namespace eng
