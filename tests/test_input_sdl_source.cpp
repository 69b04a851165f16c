/*
 * Pushes made-up SDL events into the real event queue, lets SdlInputSource pump them into an
 * InputState, and checks the keys, pointers and pump result that come out. Only SDL's event
 * subsystem is started, so no window or device is needed. The fixture tests push events first and
 * then run one frame, as presses and releases are marked only in the frame that pumped them. The
 * last two tests call the key mapping functions directly, without the queue.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/SdlInputSource.h"

namespace {

using eng::InputState;
using eng::Key;

// Fills in only the key code and leaves the scan code at zero, so the source has to find the key
// by its code.
void PushKey(SDL_Keycode key, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  SDL_PushEvent(&e);
}

// x and y run from 0 to 1, as SDL reports fingers, not in pixels. Fingers share one touch device
// unless a test names another.
void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

void PushMouseButton(bool down, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

class InputSdlSource : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The queue belongs to the process: events left by an earlier test or by starting SDL would
    // otherwise land in this test's first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Mouse positions as if the window were the canvas at half size.
    source_.SetPointerToCanvas([](eng::Vec2 p, bool normalized) {
      // Fingers scale to the whole canvas, so 0.5, 0.25 becomes 427, 120. Mouse pixels double, so
      // 100, 50 becomes 200, 100.
      return normalized ? eng::Vec2{p.x * 854, p.y * 480} : p * 2.0f;
    });
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

  eng::InputPumpResult Frame() {
    state_.BeginFrame();
    return source_.Pump(state_);
  }

  // One source for the whole test, because the small ids it gave to fingers must last from one
  // frame to the next.
  eng::SdlInputSource source_;
  InputState state_;
};

TEST_F(InputSdlSource, KeyboardFeedsKeysAndIgnoresRepeats) {
  PushKey(SDLK_LEFT, true);
  PushKey(SDLK_SPACE, true);
  Frame();
  EXPECT_EQ(state_.GetAxisRaw("Horizontal"), -1.0f);
  EXPECT_TRUE(state_.GetKeyDown(Key::Space));
  // Comes while Space is still held from the frame before, as a real key repeat would.
  PushKey(SDLK_SPACE, true, /*repeat=*/true);
  Frame();
  EXPECT_FALSE(state_.GetKeyDown(Key::Space)) << "key repeat counted as a new press";
  PushKey(SDLK_LEFT, false);
  // The Android back key is reported twice: as a flag in the pump result and as an ordinary key
  // press.
  PushKey(SDLK_AC_BACK, true);
  eng::InputPumpResult r = Frame();
  EXPECT_EQ(state_.GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_TRUE(r.back);
  EXPECT_TRUE(state_.GetKeyDown(Key::Back));
}

TEST_F(InputSdlSource, FingersGetSmallIdsAndMouseIsPointerZero) {
  PushFinger(SDL_FINGERDOWN, 1001, 0.5f, 0.25f);
  PushFinger(SDL_FINGERDOWN, 2002, 0.1f, 0.9f);
  PushMouseButton(true, 100, 50);
  PushMouseButton(true, 300, 300, SDL_TOUCH_MOUSEID);  // SDL's mouse copy of a touch
  Frame();
  // Four presses make three pointers: SDL's mouse copy of a touch must be dropped, or a single
  // touch would count as two.
  ASSERT_EQ(state_.Pointers().size(), 3u);
  const eng::Pointer* first = state_.FindPointer(1);
  ASSERT_TRUE(first);
  EXPECT_FLOAT_EQ(first->position.x, 427);
  EXPECT_FLOAT_EQ(first->position.y, 120);
  ASSERT_TRUE(state_.FindPointer(2));
  const eng::Pointer* mouse = state_.FindPointer(InputState::kMousePointerId);
  ASSERT_TRUE(mouse);
  EXPECT_FLOAT_EQ(mouse->position.x, 200);

  PushFinger(SDL_FINGERUP, 1001, 0.5f, 0.25f);
  PushMouseButton(false, 100, 50);
  Frame();
  // A lifted pointer can still be found in the frame of its release, and its id is free only from
  // the next one.
  EXPECT_TRUE(state_.FindPointer(1)->released);
  EXPECT_TRUE(state_.FindPointer(InputState::kMousePointerId)->released);
  // Finger 2002 still holds id 2, so the newcomer takes the free id 1 and not 3.
  PushFinger(SDL_FINGERDOWN, 3003, 0.9f, 0.9f);
  Frame();
  ASSERT_TRUE(state_.FindPointer(1)) << "the freed id 1 should go to the next finger";
  EXPECT_TRUE(state_.FindPointer(1)->pressed);
  EXPECT_TRUE(state_.FindPointer(2)->Held());
}

TEST_F(InputSdlSource, QuitAndFocusAreReported) {
  PushKey(SDLK_d, true);
  Frame();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  eng::InputPumpResult r = Frame();
  EXPECT_TRUE(r.focusLost);
  // D was never released by an event, so the focus loss itself must let go of it.
  EXPECT_FALSE(state_.GetKey(Key::D));
  e = SDL_Event{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  PushKey(SDLK_d, true);
  state_.BeginFrame();
  // Without live input the pump still reports a quit from the same queue but drops the key press,
  // so a replay can be closed without being disturbed.
  r = source_.Pump(state_, /*liveInput=*/false);
  EXPECT_TRUE(r.quit);
  EXPECT_FALSE(state_.GetKey(Key::D)) << "device input leaked into a replayed frame";
}

TEST(InputGamepad, ButtonsBecomeTheGamesKeys) {
  struct Case {
    int button;
    Key key;
  };
  // The guide button has no use in the game and must give Key::None, not some neighbouring key.
  for (Case c :
       {Case{SDL_CONTROLLER_BUTTON_A, Key::PadA}, Case{SDL_CONTROLLER_BUTTON_X, Key::PadX},
        Case{SDL_CONTROLLER_BUTTON_START, Key::PadStart}, Case{SDL_CONTROLLER_BUTTON_B, Key::PadB},
        Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::PadLeft},
        Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::PadRight},
        Case{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::PadUp},
        Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::PadDown},
        Case{SDL_CONTROLLER_BUTTON_GUIDE, Key::None}}) {
    EXPECT_EQ(eng::KeyForGamepadButton(c.button), c.key) << "button " << c.button;
  }
}

}  // namespace

namespace {

TEST(InputKeys, KeysGoByPlaceOnTheKeyboardAndEveryKeyHasAName) {
  struct Case {
    int scancode;
    Key key;
  };
  // Backspace shares Key::Back with the Android back key, and Caps Lock stands for keys the game
  // does not use.
  for (Case c : {Case{SDL_SCANCODE_A, Key::A}, Case{SDL_SCANCODE_Z, Key::Z},
                 Case{SDL_SCANCODE_1, Key::Digit1}, Case{SDL_SCANCODE_0, Key::Digit0},
                 Case{SDL_SCANCODE_F11, Key::F11}, Case{SDL_SCANCODE_LSHIFT, Key::LeftShift},
                 Case{SDL_SCANCODE_KP_0, Key::Keypad0}, Case{SDL_SCANCODE_KP_9, Key::Keypad9},
                 Case{SDL_SCANCODE_BACKSPACE, Key::Back}, Case{SDL_SCANCODE_KP_ENTER, Key::Enter},
                 Case{SDL_SCANCODE_CAPSLOCK, Key::None}})
    EXPECT_EQ(eng::KeyForSdlScancode(c.scancode), c.key) << "scan code " << c.scancode;
  // A replay names keys by these names: every key must read back as itself.
  for (int k = 1; k < eng::kKeyCount; ++k)
    EXPECT_EQ(eng::KeyFromName(eng::KeyName(Key(k))), Key(k)) << eng::KeyName(Key(k));
  // Labels are what the player is shown and are separate from the names a replay file uses.
  EXPECT_EQ(eng::KeyLabel(Key::PadStart), "START");
  EXPECT_EQ(eng::KeyLabel(Key::A), "A") << "in capitals, on a US layout or without a window";
}

}  // namespace
