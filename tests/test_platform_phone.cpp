// The game as a phone drives it, through the SDL events a phone sends: the app sent to the
// background and back, low memory, termination, the back key on each screen, and fingers on the
// touch buttons. The events are pushed with SDL_PushEvent and read by the real runtime.
#include <SDL2/SDL.h>

#include "engine/audio/AudioSource.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/Files.h"
#include "engine/platform/OsServices.h"
#include "game/core/Controls.h"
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
  ASSERT_FALSE(PlayPause::paused);
  ASSERT_FALSE(eng::Audio::paused());
  eng::Prefs().SetString("AdSequence", "F|U");
  SaveThatFailed({1, 2, 1, 700, 2, 0, 1, 3});

  PushApp(SDL_APP_WILLENTERBACKGROUND);
  // Nothing has run a frame since: the watch did all of this inside SDL_PushEvent.
  EXPECT_TRUE(PlayPause::paused) << "the level is paused at once";
  EXPECT_TRUE(eng::Audio::paused()) << "and silent";
  EXPECT_TRUE(eng::ScreenSleepAllowed());
  EXPECT_NE(OnDisk("prefs.json").find("F|U"), std::string::npos) << "preferences not on disk";
  auto saved = SaveOnDisk();
  ASSERT_TRUE(saved) << "no save file on disk";
  EXPECT_EQ(saved->levelNo, 2);
  EXPECT_EQ(saved->score, 700) << "the save that had failed was not written again";

  PushApp(SDL_APP_DIDENTERBACKGROUND);
  EXPECT_EQ(runtime.lifecycle()->handled(AppEvent::EnterBackground), 1) << "will + did: once";
  Frames(3);
  ToForeground();
  Frames(2);
  EXPECT_EQ(runtime.lifecycle()->handled(AppEvent::EnterForeground), 1);
  EXPECT_TRUE(PlayPause::paused) << "back from the background at the pause menu";
  EXPECT_TRUE(Shown("Canvas/PauseScreen"));
  EXPECT_TRUE(eng::Audio::paused()) << "the pause menu stays silent";
  EXPECT_EQ(eng::Time::timeScale(), 0);
  Tap("Canvas/PauseScreen/Resume");
  EXPECT_FALSE(eng::Audio::paused());
  EXPECT_FALSE(eng::ScreenSleepAllowed()) << "the screen stays on while playing";
}

TEST_F(Phone, BackgroundOnTheMainMenuSilencesItAndTheForegroundBringsTheSoundBack) {
  Start("Entry");
  Frames(2);
  ASSERT_FALSE(eng::Audio::paused());
  EXPECT_TRUE(eng::ScreenSleepAllowed()) << "menus let the phone sleep";
  ToBackground();
  EXPECT_TRUE(eng::Audio::paused());
  EXPECT_FALSE(PlayPause::paused) << "no level to pause";
  Frames(1);
  ToForeground();
  Frames(1);
  EXPECT_FALSE(eng::Audio::paused());
  EXPECT_EQ(Scene(), "Entry");
}

TEST_F(Phone, LowMemoryAndTerminationWriteAtOnceAndTheGameGoesOn) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  std::string error;
  ASSERT_TRUE(runtime.assets().Template("flow/Checkpoint", error)) << error;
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
  EXPECT_TRUE(runtime.assets().Template("flow/Checkpoint", error)) << error;
  Frames(2);
  EXPECT_TRUE(runtime.quitRequested()) << "termination ends the frame loop";
}

TEST_F(Phone, TheBackKeyPausesAndResumesALevelAndClosesItsDialog) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  Back();
  EXPECT_TRUE(PlayPause::paused) << "back pauses";
  Frames(1);  // the pause screen shows in the next frame
  Tap("Canvas/PauseScreen/MainMenu");
  ASSERT_TRUE(Shown("Canvas/PauseScreen/MainMenuWarning"));
  Back();
  EXPECT_FALSE(Shown("Canvas/PauseScreen/MainMenuWarning")) << "back closes the dialog first";
  EXPECT_TRUE(PlayPause::paused);
  Back();
  EXPECT_FALSE(PlayPause::paused) << "then resumes";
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

TEST_F(Phone, TheBackKeyLeavesTheSettingsScreen) {
  Start("Settings");
  Frames(1);
  Back();
  Frames(1);
  EXPECT_EQ(Scene(), "Entry");
}

}  // namespace
