/*
 * Drives an InputState by hand and checks what it answers about axes, keys, pointers and focus.
 * Each test feeds events in through calls such as SetKey, PointerDown or SetFocus, then reads the
 * state back. BeginFrame marks the frame boundary: it ends one-frame signals such as GetKeyDown,
 * GetKeyUp and a pointer's pressed flag, while held keys and pointers carry over. Where BeginFrame
 * stands among the events is therefore part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputState.h"

namespace {

using eng::InputState;
using eng::Key;

constexpr int kPad = InputState::kFirstDeviceSource;

TEST(InputAxes, RawAxesFromKeyCombinations) {
  struct Held {
    Key key;
    int source;
  };
  struct Case {
    const char* what;
    std::vector<Held> held;
    float horizontal;
    float vertical;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, 0, 0},
      {"right arrow", {{Key::Right, 0}}, 1, 0},
      {"A", {{Key::A, 0}}, -1, 0},
      {"left and right cancel", {{Key::Left, 0}, {Key::Right, 0}}, 0, 0},
      {"A and D cancel", {{Key::A, 0}, {Key::D, 0}}, 0, 0},
      {"left and A count once", {{Key::Left, 0}, {Key::A, 0}}, -1, 0},
      {"A with right arrow cancel", {{Key::A, 0}, {Key::Right, 0}}, 0, 0},
      {"W and down cancel", {{Key::W, 0}, {Key::Down, 0}}, 0, 0},
      {"diagonal", {{Key::D, 0}, {Key::S, 0}}, 1, -1},
      {"keyboard left with pad right cancel", {{Key::Left, 0}, {Key::Right, kPad}}, 0, 0},
      {"up from the pad", {{Key::Up, kPad}}, 0, 1},
      {"other keys do nothing", {{Key::Space, 0}, {Key::F, 0}, {Key::Digit1, 0}}, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh state per case keeps held keys from leaking into the next one. No BeginFrame is
    // needed, because the axes follow the keys being held and not the press edge.
    InputState state;
    for (Held h : c.held)
      state.SetKey(h.key, true, h.source);
    EXPECT_EQ(state.GetAxisRaw("Horizontal"), c.horizontal) << c.what;
    EXPECT_EQ(state.GetAxisRaw("Vertical"), c.vertical) << c.what;
  }
  // An axis name other than the two above reads as 0 instead of failing.
  EXPECT_EQ(InputState().GetAxisRaw("Jump"), 0.0f);
}

TEST(InputKeys, PressedAndReleasedLastExactlyOneFrame) {
  InputState state;
  state.BeginFrame();
  state.SetKey(Key::Space, true);
  EXPECT_TRUE(state.GetKeyDown(Key::Space));
  EXPECT_TRUE(state.GetKey(Key::Space));
  state.BeginFrame();
  EXPECT_FALSE(state.GetKeyDown(Key::Space)) << "a held key was 'pressed' a second frame";
  EXPECT_TRUE(state.GetKey(Key::Space));
  state.SetKey(Key::Space, true);  // key repeat or a duplicate down
  EXPECT_FALSE(state.GetKeyDown(Key::Space));
  state.SetKey(Key::Space, false);
  EXPECT_TRUE(state.GetKeyUp(Key::Space));
  EXPECT_FALSE(state.GetKey(Key::Space));
  state.BeginFrame();
  EXPECT_FALSE(state.GetKeyUp(Key::Space));
}

TEST(InputKeys, TapWithinOneFrameIsStillAPress) {
  InputState state;
  state.BeginFrame();
  state.SetKey(Key::F, true);
  state.SetKey(Key::F, false);
  // F is up at both ends of this frame, so comparing held state between frames would miss the tap;
  // both edges have to be recorded as the events arrive.
  EXPECT_TRUE(state.GetKeyDown(Key::F)) << "a quick tap between two frames was lost";
  EXPECT_TRUE(state.GetKeyUp(Key::F));
  EXPECT_FALSE(state.GetKey(Key::F));
}

TEST(InputKeys, KeyHeldByTwoDevicesStaysHeldUntilBothLetGo) {
  InputState state;
  state.SetKey(Key::Space, true, InputState::kKeyboardSource);
  // Ends the keyboard's own press edge, so a GetKeyDown after the pad's event could only come from
  // the pad.
  state.BeginFrame();
  state.SetKey(Key::Space, true, kPad);
  EXPECT_FALSE(state.GetKeyDown(Key::Space)) << "second device pressed an already held key";
  state.SetKey(Key::Space, false, InputState::kKeyboardSource);
  EXPECT_TRUE(state.GetKey(Key::Space));
  EXPECT_FALSE(state.GetKeyUp(Key::Space));
  state.SetKey(Key::Space, false, kPad + 5);  // a device that never held it
  EXPECT_TRUE(state.GetKey(Key::Space));
  // The keyboard has already let go, so this drops the last hold and must raise the same GetKeyUp
  // as an ordinary release.
  state.ReleaseSource(kPad);  // pad unplugged
  EXPECT_FALSE(state.GetKey(Key::Space));
  EXPECT_TRUE(state.GetKeyUp(Key::Space));
}

TEST(InputPointers, IdsPhasesAndPositions) {
  InputState state;
  state.BeginFrame();
  state.PointerDown(InputState::kMousePointerId, {10, 20});
  state.PointerDown(1, {100, 400});
  ASSERT_EQ(state.Pointers().size(), 2u);
  const eng::Pointer* finger = state.FindPointer(1);
  ASSERT_TRUE(finger);
  EXPECT_TRUE(finger->pressed);

  state.BeginFrame();
  state.PointerMove(1, {120, 390});
  state.PointerDown(2, {700, 420});  // second finger while the first holds
  // Looked up again, so the checks do not rely on the earlier address surviving a new frame and
  // another PointerDown.
  finger = state.FindPointer(1);
  EXPECT_FALSE(finger->pressed);
  EXPECT_TRUE(finger->Held());
  EXPECT_EQ(finger->position.x, 120.0f);
  // The press position stays at 100 while the position follows the move to 120.
  EXPECT_EQ(finger->pressPosition.x, 100.0f);

  state.BeginFrame();
  state.PointerUp(1);
  ASSERT_TRUE(state.FindPointer(1)) << "a lifted touch must be visible in the frame it lifts";
  EXPECT_TRUE(state.FindPointer(1)->released);
  state.PointerMove(1, {0, 0});  // after its lift: ignored
  EXPECT_EQ(state.FindPointer(1)->position.x, 120.0f);
  state.BeginFrame();
  // A released pointer lasts until the next BeginFrame; those still down stay.
  EXPECT_FALSE(state.FindPointer(1));
  EXPECT_TRUE(state.FindPointer(2));
  EXPECT_TRUE(state.FindPointer(InputState::kMousePointerId));
}

TEST(InputPointers, TouchesBeyondCapacityAreIgnored) {
  InputState state;
  // Offers three touches too many; kMaxPointers + 1 is the first id that finds no room.
  for (int id = 1; id <= InputState::kMaxPointers + 3; ++id)
    state.PointerDown(id, {1, 1});
  EXPECT_EQ(state.Pointers().size(), static_cast<std::size_t>(InputState::kMaxPointers));
  EXPECT_FALSE(state.FindPointer(InputState::kMaxPointers + 1));
}

TEST(InputFocus, LosingFocusLetsGoOfEverything) {
  InputState state;
  state.SetKey(Key::Right, true);
  // Two sources hold the same key, so losing focus has to clear both holds, not just the
  // keyboard's.
  state.SetKey(Key::Right, true, kPad);
  state.PointerDown(3, {5, 5});
  state.BeginFrame();
  state.SetFocus(false);
  EXPECT_FALSE(state.HasFocus());
  EXPECT_TRUE(state.FocusLostThisFrame());
  EXPECT_FALSE(state.GetKey(Key::Right)) << "a key stuck after switching away";
  EXPECT_TRUE(state.GetKeyUp(Key::Right));
  EXPECT_TRUE(state.FindPointer(3)->released);
  state.BeginFrame();
  EXPECT_FALSE(state.FocusLostThisFrame());
  state.SetFocus(true);
  EXPECT_TRUE(state.FocusGainedThisFrame());
  // Regaining focus does not bring back the keys held before; a new down event is needed.
  EXPECT_FALSE(state.GetKey(Key::Right));
}

}  // namespace
