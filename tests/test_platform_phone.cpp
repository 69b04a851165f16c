// The game as a phone drives it, through the SDL events a phone sends: the app sent to the
// background and back, low memory, termination, the back key on each screen, and fingers on the
// touch buttons. The events are pushed with SDL_PushEvent and read by the real runtime.
#include <SDL2/SDL.h>

#include <fstream>

#include "engine/AppLifecycle.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/platform/Files.h"
#include "engine/platform/OsServices.h"
#include "engine/render/DisplayMetrics.h"
#include "game/core/ButtonPosition.h"
#include "game/core/Controls.h"
#include "game/core/RunState.h"
#include "game/flow/LifecycleHandler.h"
#include "test_flow_fixture.h"

namespace {

using eng::AppEvent;
using game::Controls;
using game::PlayPause;
using game::SaveData;

void PushApp(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

class Phone : public flow_test::Game {
 protected:
  void Configure(eng::RuntimeOptions& options) override { options.sdlEvents = true; }

  void Play(const flow_test::GameData& saved) {
    Save(saved);
    eng::Prefs().SetInt("touchButtons", 1);  // shown, as on a phone's touch screen
    Start("1-1");
    Frames(1);
  }
  void ToBackground() {
    PushApp(SDL_APP_WILLENTERBACKGROUND);
    PushApp(SDL_APP_DIDENTERBACKGROUND);
  }
  void ToForeground() {
    PushApp(SDL_APP_WILLENTERFOREGROUND);
    PushApp(SDL_APP_DIDENTERFOREGROUND);
  }
  void Back() {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.sym = SDLK_AC_BACK;
      SDL_PushEvent(&e);
    }
    Frames(1);
  }
  std::string OnDisk(const std::string& file) {
    return eng::ReadFileText((folder / file).string()).value_or("<no " + file + ">");
  }
  std::optional<flow_test::GameData> SaveOnDisk() {
    auto bytes = eng::ReadFileBytes((folder / "save.ovk").string());
    if (!bytes) return std::nullopt;
    return flow_test::GameData::Decode(*bytes);
  }
  // A save that did not reach the disk (the write failed), so only the record in memory has it.
  void SaveThatFailed(const flow_test::GameData& d) {
    eng::SetAtomicWriteFailBeforeRenameForTests(true);
    EXPECT_FALSE(SaveData::SaveGame(d));
    eng::SetAtomicWriteFailBeforeRenameForTests(false);
  }
};

TEST_F(Phone, BackgroundPausesTheLevelAndWritesBeforeTheEventReturns) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  ASSERT_FALSE(game::Run().flags.paused);
  ASSERT_FALSE(eng::Audio::paused());
  eng::Prefs().SetString("AdSequence", "F|U");
  SaveThatFailed({1, 2, 1, 700, 2, 0, 1, 3});

  PushApp(SDL_APP_WILLENTERBACKGROUND);
  // Nothing has run a frame since: the watch did all of this inside SDL_PushEvent.
  EXPECT_TRUE(game::Run().flags.paused) << "the level is paused at once";
  EXPECT_TRUE(eng::Audio::paused()) << "and silent";
  EXPECT_TRUE(eng::ScreenSleepAllowed());
  EXPECT_NE(OnDisk("prefs.json").find("F|U"), std::string::npos) << "preferences not on disk";
  auto saved = SaveOnDisk();
  ASSERT_TRUE(saved) << "no save file on disk";
  EXPECT_EQ(saved->levelNo, 2);
  EXPECT_EQ(saved->score, 700) << "the save that had failed was not written again";

  nlohmann::json line;
  game::TraceApp(runtime.world(), line);
  EXPECT_EQ(line["app"], (nlohmann::json{{"background", true}, {"screenAwake", false}}));

  PushApp(SDL_APP_DIDENTERBACKGROUND);
  EXPECT_EQ(runtime.lifecycle()->handled(AppEvent::EnterBackground), 1) << "will + did: once";
  Frames(3);
  ToForeground();
  Frames(2);
  EXPECT_EQ(runtime.lifecycle()->handled(AppEvent::EnterForeground), 1);
  EXPECT_TRUE(game::Run().flags.paused) << "back from the background at the pause menu";
  EXPECT_TRUE(Shown("Canvas/PauseScreen"));
  EXPECT_TRUE(eng::Audio::paused()) << "the pause menu stays silent";
  EXPECT_EQ(eng::Time::timeScale(), 0);
  Tap("Canvas/PauseScreen/Resume");
  EXPECT_FALSE(eng::Audio::paused());
  EXPECT_FALSE(eng::ScreenSleepAllowed()) << "the screen stays on while playing";
  runtime.world().LoadScene("Entry");
  Frames(2);
  EXPECT_FALSE(eng::ScreenSleepAllowed()) << "and on the menu too, while the game is in front";
}

TEST_F(Phone, TheWindowIsLandscapeAndTheBackKeyComesToTheGame) {
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "LandscapeLeft LandscapeRight");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON), "1")
      << "otherwise Android closes the activity on back";
}

TEST_F(Phone, BackgroundOnTheMainMenuSilencesItAndTheForegroundBringsTheSoundBack) {
  Start("Entry");
  Frames(2);
  ASSERT_FALSE(eng::Audio::paused());
  EXPECT_FALSE(eng::ScreenSleepAllowed()) << "the screen stays on while the game is in front";
  ToBackground();
  EXPECT_TRUE(eng::Audio::paused());
  EXPECT_TRUE(eng::ScreenSleepAllowed()) << "in the background the phone may sleep";
  EXPECT_FALSE(game::Run().flags.paused) << "no level to pause";
  Frames(1);
  ToForeground();
  Frames(1);
  EXPECT_FALSE(eng::Audio::paused());
  EXPECT_FALSE(eng::ScreenSleepAllowed());
  EXPECT_EQ(Scene(), "Entry");
}

TEST_F(Phone, LowMemoryAndTerminationWriteAtOnceAndTheGameGoesOn) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  std::string error;
  ASSERT_TRUE(runtime.assets().Template("flow/Checkpoint", &error)) << error;
  for (Uint32 type : {SDL_APP_LOWMEMORY, SDL_APP_TERMINATING}) {
    SCOPED_TRACE(type == SDL_APP_LOWMEMORY ? "low memory" : "terminating");
    std::string value = "pref " + std::to_string(type);
    eng::Prefs().SetString("AdSequence", value);
    SaveThatFailed({1, 1, 2, int(type), 0, 0, 0, 0});
    PushApp(type);
    EXPECT_NE(OnDisk("prefs.json").find(value), std::string::npos);
    auto saved = SaveOnDisk();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->score, int(type));
  }
  EXPECT_EQ(runtime.lifecycle()->handled(AppEvent::LowMemory), 1);
  // The dropped templates load again when next needed.
  EXPECT_TRUE(runtime.assets().Template("flow/Checkpoint", &error)) << error;
  Frames(2);
  EXPECT_TRUE(runtime.quitRequested()) << "termination ends the frame loop";
}

TEST_F(Phone, TheBackKeyPausesAndResumesALevelAndClosesItsDialog) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  Back();
  EXPECT_TRUE(game::Run().flags.paused) << "back pauses";
  Frames(1);  // the pause screen shows in the next frame
  Tap("Canvas/PauseScreen/MainMenu");
  ASSERT_TRUE(Shown("Canvas/PauseScreen/MainMenuWarning"));
  Back();
  EXPECT_FALSE(Shown("Canvas/PauseScreen/MainMenuWarning")) << "back closes the dialog first";
  EXPECT_TRUE(game::Run().flags.paused);
  Back();
  EXPECT_FALSE(game::Run().flags.paused) << "then resumes";
  EXPECT_EQ(Scene(), "1-1");
}

TEST_F(Phone, TheBackKeyOnTheMainMenuAsksBeforeQuitting) {
  Save({1, 1, 2, 0, 0, 0, 0, 0});  // a game to continue, so new game asks too
  Start("Entry");
  Seconds(3);  // the title has arrived and the buttons are shown
  Back();
  EXPECT_TRUE(Shown("Canvas/QuitWarning")) << "back asks before quitting";
  EXPECT_FALSE(runtime.quitRequested());
  Back();
  EXPECT_FALSE(Shown("Canvas/QuitWarning")) << "back again keeps playing";

  Tap("Canvas/Buttons/NewGame");
  ASSERT_TRUE(Shown("Canvas/NewGameWarning"));
  Back();
  EXPECT_FALSE(Shown("Canvas/NewGameWarning")) << "back closes the new-game dialog";
  EXPECT_FALSE(Shown("Canvas/QuitWarning")) << "one press, one step";

  Back();
  Tap("Canvas/QuitWarning/Yes");
  EXPECT_TRUE(runtime.quitRequested());
}

TEST_F(Phone, TheBackKeyOnTheGameOverScreenDeclinesTheVideo) {
  Save({3, 2, -1, 900, 0, 0, 0, 0});
  Start("GameOver");
  Frames(1);
  Back();
  Frames(1);
  EXPECT_EQ(Scene(), "SceneLoader") << "back on the game-over screen declines the video";
  EXPECT_EQ(Saved().lifeCount, 2);
}

// ---------------------------------------------------------------- fingers on the touch buttons

// The button centres of the level's default layout, in UI units (y up from the bottom left).
constexpr eng::Vec2 kLeft{60, 60};
constexpr eng::Vec2 kRight{180, 60};
constexpr eng::Vec2 kJump{854 - 180, 60};

// SDL gives a finger as a fraction of the window, y down; the mouse in (canvas) pixels.
void PushFinger(Uint32 type, SDL_FingerID finger, eng::Vec2 ui) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 3;
  e.tfinger.fingerId = finger;
  e.tfinger.x = ui.x / 854;
  e.tfinger.y = (480 - ui.y) / 480;
  SDL_PushEvent(&e);
}

void PushMouse(Uint32 type, eng::Vec2 ui) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = int(ui.x);
    e.motion.y = int(480 - ui.y);
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(ui.x);
    e.button.y = int(480 - ui.y);
  }
  SDL_PushEvent(&e);
}

struct Held {
  bool left, right;
};

TEST_F(Phone, AFingerSlidingOntoAnotherButtonActsAsTheMouseDoes) {
  // A press belongs to the button it went down on until it lifts: sliding off does not let go,
  // and the button slid onto is not pressed.
  for (bool finger : {true, false}) {
    SCOPED_TRACE(finger ? "finger" : "mouse");
    Play({1, 1, 2, 0, 0, 0, 0, 0});
    auto send = [&](int step, eng::Vec2 at) {
      if (finger)
        PushFinger(step == 0   ? SDL_FINGERDOWN
                   : step == 1 ? SDL_FINGERMOTION
                               : SDL_FINGERUP,
                   41, at);
      else
        PushMouse(step == 0   ? SDL_MOUSEBUTTONDOWN
                  : step == 1 ? SDL_MOUSEMOTION
                              : SDL_MOUSEBUTTONUP,
                  at);
      Frames(1);
    };
    send(0, kLeft);
    EXPECT_TRUE(game::Run().controls.dirLeft);
    send(1, kRight);
    EXPECT_TRUE(game::Run().controls.dirLeft) << "sliding off left still holds it";
    EXPECT_FALSE(game::Run().controls.dirRight) << "sliding onto right does not press it";
    send(2, kRight);
    EXPECT_FALSE(game::Run().controls.dirLeft) << "lifting over right releases left";
    EXPECT_FALSE(game::Run().controls.dirRight);
    runtime.world().Clear();
  }
}

TEST_F(Phone, TwoFingersHoldTwoButtonsAndLiftOneAtATime) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  PushFinger(SDL_FINGERDOWN, 100, kRight);
  PushFinger(SDL_FINGERDOWN, 200, kJump);
  Frames(1);
  EXPECT_TRUE(game::Run().controls.dirRight);
  EXPECT_FALSE(game::Run().controls.canJump) << "jump is held";
  PushFinger(SDL_FINGERUP, 200, kJump);
  Frames(1);
  EXPECT_TRUE(game::Run().controls.canJump);
  EXPECT_TRUE(game::Run().controls.dirRight) << "lifting the jump finger keeps right held";

  // A second finger on left while right is held: left wins, and lifting it stops both.
  PushFinger(SDL_FINGERDOWN, 300, kLeft);
  Frames(1);
  EXPECT_TRUE(game::Run().controls.dirLeft);
  EXPECT_FALSE(game::Run().controls.dirRight);
  PushFinger(SDL_FINGERUP, 300, kLeft);
  Frames(1);
  EXPECT_FALSE(game::Run().controls.dirLeft);
  EXPECT_FALSE(game::Run().controls.dirRight) << "until right is pressed again";
  PushFinger(SDL_FINGERUP, 100, kRight);
  Frames(1);
  EXPECT_FALSE(game::Run().controls.dirRight);
}

TEST_F(Phone, AFingerHeldThroughAPauseMustPressAgain) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  PushFinger(SDL_FINGERDOWN, 7, kRight);
  Frames(1);
  ASSERT_TRUE(game::Run().controls.dirRight);
  ToBackground();
  Frames(2);
  EXPECT_FALSE(game::Run().controls.dirRight) << "the hidden button let go";
  EXPECT_FALSE(Shown("Canvas/Right"));
  ToForeground();
  Frames(1);
  Tap("Canvas/PauseScreen/Resume");
  Frames(1);
  EXPECT_TRUE(Shown("Canvas/Right"));
  PushFinger(SDL_FINGERMOTION, 7, kRight);
  Frames(1);
  EXPECT_FALSE(game::Run().controls.dirRight)
      << "a finger left over from before the pause presses nothing";
  PushFinger(SDL_FINGERUP, 7, kRight);
  Frames(1);
  PushFinger(SDL_FINGERDOWN, 7, kRight);
  Frames(1);
  EXPECT_TRUE(game::Run().controls.dirRight) << "a new press works";
}

// ---------------------------------------------------------------- buttons sized on the glass

TEST(PhoneDisplay, TouchButtonsKeepAFingerSizeOnSmallAndLargeScreens) {
  // A 5.5" 1920×1080 phone at 401 dpi, a 4" 800×480 one at 233 dpi, a 10" 1920×1200 tablet at
  // 224 dpi: millimetres per UI unit, then what a 96-unit button becomes.
  struct Case {
    const char* screen;
    float dpi;
    int width, height;
    float buttonMillimetres;  // across, after sizing
  };
  for (const Case& c :
       {Case{"phone", 401, 1920, 1080, 13.7f}, Case{"small phone", 233, 800, 480, 9.8f},
        Case{"tablet", 224, 1920, 1200, 18.0f}}) {
    SCOPED_TRACE(c.screen);
    float mm = eng::MillimetresPerUiUnit(c.dpi, c.width, c.height);
    ASSERT_GT(mm, 0);
    eng::Vec2 size = game::ButtonPosition::FingerSize({96, 96}, mm);
    EXPECT_NEAR(size.x * mm, c.buttonMillimetres, 0.1f);
    EXPECT_EQ(size.x, size.y) << "stays square";
  }
  EXPECT_NEAR(game::ButtonPosition::FingerSize({96, 48}, 0.05f).x * 0.05f, 9, 1e-3)
      << "a tiny screen grows the button to a fingertip, by its longer side";
  EXPECT_EQ(game::ButtonPosition::FingerSize({96, 96}, 0).x, 96) << "unknown display: as given";
  EXPECT_EQ(eng::MillimetresPerUiUnit(0, 1920, 1080), 0);
  EXPECT_EQ(eng::MillimetresPerUiUnit(400, 0, 1080), 0);
}

TEST_F(Phone, TheLevelsButtonsGrowOnATinyScreenAroundTheirPlace) {
  eng::SetUiMillimetres(0.08f);  // a 3" phone: 96 units would be 7.7 mm
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  eng::SetUiMillimetres(0);
  ASSERT_TRUE(Find("Canvas/Left"));
  auto* left = Find("Canvas/Left")->Get<eng::RectTransform>();
  ASSERT_TRUE(left);
  EXPECT_NEAR(left->sizeDelta.x, 112.5f, 0.01f);
  EXPECT_NEAR(left->rect().Center().x, kLeft.x, 0.01f) << "the saved place is kept";
  EXPECT_NEAR(left->rect().Center().y, kLeft.y, 0.01f);
  PushFinger(SDL_FINGERDOWN, 5, kLeft + eng::Vec2{52, 0});
  Frames(1);
  EXPECT_TRUE(game::Run().controls.dirLeft) << "the larger button takes a press near its edge";
}

}  // namespace

namespace {

void PushKey(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  SDL_PushEvent(&e);
}

// A replay that ends in a window hands the game over to the devices: a level maker replays to a
// spot and plays on from there.
class ReplayHandOver : public flow_test::Game {
 protected:
  void Configure(eng::RuntimeOptions& options) override {
    options.sdlEvents = true;
    options.inputFile = (folder / "replay.txt").string();
    std::ofstream(options.inputFile) << "0 down Right\n10 end\n";
  }
};

TEST_F(ReplayHandOver, TheKeyboardPlaysOnOnceTheReplayHasEnded) {
  const eng::InputState& input = eng::Input::state();
  Frames(2);
  ASSERT_TRUE(input.GetKey(eng::Key::Right)) << "the replay holds Right";
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  Frames(1);
  EXPECT_FALSE(input.GetKey(eng::Key::Left)) << "while it runs, the keyboard is not heard";
  PushKey(SDL_KEYUP, SDL_SCANCODE_LEFT);
  Frames(12);  // past its end
  EXPECT_FALSE(input.GetKey(eng::Key::Right)) << "what the replay held is let go";
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  Frames(1);
  EXPECT_TRUE(input.GetKey(eng::Key::Left)) << "the keyboard plays on";
  PushKey(SDL_KEYUP, SDL_SCANCODE_LEFT);
  Frames(1);
  EXPECT_FALSE(input.GetKey(eng::Key::Left));
}

}  // namespace
