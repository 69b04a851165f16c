// The controls and the sound and screen pages of the settings screen, and what they change in
// play: a remapped key drives the player, volumes reach the audio device, the window settings and
// the touch mode are stored and applied, and every screen is walked with keys alone.
#include <tuple>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/platform/Log.h"
#include "engine/render/Display.h"
#include "game/core/Bindings.h"
#include "game/core/Ghosts.h"
#include "game/core/RunState.h"
#include "game/ui/RemapPage.h"
#include "game/ui/SettingsPages.h"
#include "test_flow_fixture.h"

namespace {

using eng::Key;
using game::Action;
using game::Bindings;
using game::PlayerController;

// Drives the real runtime one frame at a time with injected keys, then looks at the screen texts,
// the stored preferences, the bindings and the run state. Page tests begin with EnterPage. Play
// tests use PlayLevel for a level reached through a save, or PlayHero for the test map, where Land
// has to come before a jump. Injected keys stay down until they are released, so a Hold without
// its matching release also affects the steps after it.
class SettingsControls : public flow_test::Game {
 protected:
  // The injector is set for a single step and then cleared, so frames run later through Frames do
  // not repeat the same input.
  void StepWith(const std::function<void(eng::InputState&)>& inject) {
    runtime.injectInput = inject;
    runtime.Step();
    runtime.injectInput = nullptr;
  }
  // Takes two frames, one with the key down and one with it up. Repeated calls are therefore
  // separate presses, and what a test checks afterwards is the state after the release.
  void Press(Key key) {
    StepWith([&](eng::InputState& in) { in.SetKey(key, true); });
    StepWith([&](eng::InputState& in) { in.SetKey(key, false); });
  }
  void Hold(Key key, bool down) {
    StepWith([&](eng::InputState& in) { in.SetKey(key, down); });
  }
  // Starts the scene afresh even when it is already open. The first frame lets its components
  // start before ShowPage is called, and the second lets the chosen page settle before texts are
  // read. Page 1 holds the controls, page 2 the sound and screen settings.
  void EnterPage(int page) {
    Start("Settings");
    Frames(1);
    Find("Settings")->Get<game::SettingsPages>()->ShowPage(page);
    Frames(1);
  }
  game::RemapPage& Remap() { return *Find("Settings")->Get<game::RemapPage>(); }
  std::string Focus() {
    auto* ui = eng::UiSystem::Current();
    auto* o = ui && ui->focusVisible() ? ui->focused() : nullptr;
    return o ? o->name() : "<none>";
  }
  // The save has to be written before the scene starts, so that the level finds stage 1, level 1
  // and two lives.
  void PlayLevel() {
    Save({1, 1, 2, 0, 0, 0, 0, 0});
    Start("1-1");
    Frames(1);
  }
  // The player's test map, with the real hero.
  void PlayHero() {
    runtime.builder().SetMapLoader(eng::BuildTiledLevel);
    runtime.assets().AddScene("PlayerTest",
                              std::string(TIDELARK_SOURCE_ASSETS) + "/levels/PlayerTest.tmj");
    Start("PlayerTest");
    Frames(1);
  }
  // Frames until the player stands on the ground, so a jump can start.
  void Land() {
    // The assertion leaves this helper, not the test that called it. The wait ends after 120
    // frames, so a player who never lands shows up as a failed expectation later instead of a
    // hang.
    auto* player = runtime.world().FindWithTag("Player");
    ASSERT_TRUE(player && player->Get<game::Controller2D>());
    for (int i = 0; i < 120 && !player->Get<game::Controller2D>()->collisions.below; ++i)
      Frames(1);
  }
};

TEST_F(SettingsControls, CapturingAKeyBindsItByPlaceAndShowsItsLabel) {
  EnterPage(1);
  EXPECT_EQ(TextOf("Canvas/ControlsPage/Jump/Key"), "SPACE");
  Tap("Canvas/ControlsPage/Jump/Key");
  EXPECT_TRUE(Remap().capturing());
  EXPECT_TRUE(Shown("Canvas/CapturePanel"));
  Press(Key::J);
  EXPECT_FALSE(Remap().capturing());
  EXPECT_FALSE(Shown("Canvas/CapturePanel"));
  EXPECT_EQ(Bindings::Get(Action::Jump, 0), Key::J);
  EXPECT_EQ(eng::Prefs().GetString("bindJump0", "?"), "J") << "stored by key name";
  EXPECT_EQ(TextOf("Canvas/ControlsPage/Jump/Key"), "J");
  EXPECT_EQ(TextOf("Canvas/KeyboardPanel/Panel/Line1"), "JUMP: J") << "the help follows";
}

TEST_F(SettingsControls, TheKeyThatChoseTheSlotIsNotTakenAsTheNewKey) {
  EnterPage(1);
  // Keyboard only: Enter on the focused slot starts the wait in the same frame.
  auto* ui = eng::UiSystem::Current();
  ui->SetFocus(Find("Canvas/ControlsPage/Throw/Key"));
  Press(Key::Down);  // shows the focus
  // The Down press may have moved the focus as well as shown it, so the slot is chosen again
  // before Enter.
  ui->SetFocus(Find("Canvas/ControlsPage/Throw/Key"));
  ASSERT_EQ(Focus(), "Key");
  Press(Key::Enter);
  ASSERT_TRUE(Remap().capturing()) << "Enter on a focused slot waits for a key";
  Frames(3);
  EXPECT_TRUE(Remap().capturing()) << "still waiting: Enter was the key that opened it";
  Press(Key::G);
  EXPECT_EQ(Bindings::Get(Action::Throw, 0), Key::G);
}

TEST_F(SettingsControls, ConflictsMoveTheKeyAndGiveBackTheOldOne) {
  EnterPage(1);
  Tap("Canvas/ControlsPage/Jump/Key");
  Press(Key::F);  // F was throw's
  EXPECT_EQ(Bindings::Get(Action::Jump, 0), Key::F);
  EXPECT_EQ(Bindings::Get(Action::Throw, 0), Key::Space) << "throw takes jump's old key";
  EXPECT_EQ(TextOf("Canvas/ControlsPage/Message"), "F MOVED FROM THROW; THROW NOW HAS SPACE");
  EXPECT_EQ(eng::Prefs().GetString("bindThrow0", "?"), "Space");

  // Within one action: the key swaps slots.
  Tap("Canvas/ControlsPage/Left/AltKey");
  // Left starts with the left arrow in slot 0 and A in slot 1. Putting the arrow into slot 1 must
  // send A to slot 0, not leave the arrow in both.
  Press(Key::Left);
  EXPECT_EQ(Bindings::Get(Action::Left, 1), Key::Left);
  EXPECT_EQ(Bindings::Get(Action::Left, 0), Key::A);

  // Every key bound once, whatever was done.
  for (int a = 0; a < Bindings::kActionCount; ++a)
    for (int s = 0; s < Bindings::kSlots; ++s)
      for (int b = 0; b < Bindings::kActionCount; ++b)
        for (int r = 0; r < Bindings::kSlots; ++r) {
          // Compares each slot with all the others, pad slots included. None is left out because
          // several slots may be empty at once.
          Key k = Bindings::Get(Action(a), s);
          if (k != Key::None && (a != b || s != r)) {
            EXPECT_NE(k, Bindings::Get(Action(b), r)) << eng::KeyName(k) << " bound twice";
          }
        }
}

// Moving an action's only key into an empty slot would leave that action without any: refused,
// and the page goes on waiting for another key.
TEST_F(SettingsControls, AnActionsOnlyKeyDoesNotMoveIntoAnEmptySlot) {
  EnterPage(1);
  Tap("Canvas/ControlsPage/Jump/AltKey");  // empty
  Press(Key::F);                           // throw's only key
  EXPECT_TRUE(Remap().capturing());
  EXPECT_EQ(TextOf("Canvas/ControlsPage/Message"), "F IS THROW'S ONLY KEY");
  EXPECT_EQ(Bindings::Get(Action::Throw, 0), Key::F);
  EXPECT_EQ(Bindings::Get(Action::Jump, 1), Key::None);
  // Asks the table directly, which shows that the refusal belongs to Bindings and does not depend
  // on the page's own checks.
  EXPECT_FALSE(Bindings::Set(Action::Jump, 1, Key::F).accepted) << "nor through the table";
  Press(Key::K);
  EXPECT_EQ(Bindings::Get(Action::Jump, 1), Key::K);
  // A key with a key to give back still swaps.
  Tap("Canvas/ControlsPage/Jump/Key");
  // Jump's first slot holds Space, so throw receives that in exchange for F and neither action
  // ends up empty. This is what the empty second slot could not offer.
  Press(Key::F);
  EXPECT_EQ(Bindings::Get(Action::Jump, 0), Key::F);
  EXPECT_EQ(Bindings::Get(Action::Throw, 0), Key::Space);
  Bindings::ResetToDefaults();
}

TEST_F(SettingsControls, KeysThatCannotBeBoundKeepTheWaitAndEscapeCancels) {
  EnterPage(1);
  struct Case {
    const char* slot;
    Key key;
    const char* says;
  };
  // Each round must end with the wait cancelled, because the next one opens its slot with a new
  // tap. The table covers both directions: pad buttons offered to a keyboard slot, and a key
  // offered to a pad slot.
  for (Case c : {Case{"Jump/Key", Key::F11, "F11 IS KEPT FOR FULLSCREEN"},
                 Case{"Jump/Key", Key::PadA, "PRESS A KEY ON THE KEYBOARD"},
                 Case{"Jump/Key", Key::Back, "BACKSPACE IS KEPT FOR GOING BACK"},
                 Case{"Jump/Pad", Key::K, "PRESS A BUTTON ON THE GAMEPAD"},
                 Case{"Jump/Pad", Key::PadStickLeft, "THE STICK ALWAYS WALKS: PRESS A BUTTON"}}) {
    Tap(std::string("Canvas/ControlsPage/") + c.slot);
    Press(c.key);
    EXPECT_TRUE(Remap().capturing()) << eng::KeyName(c.key);
    EXPECT_EQ(TextOf("Canvas/ControlsPage/Message"), c.says);
    Press(Key::Escape);
    EXPECT_FALSE(Remap().capturing());
    EXPECT_EQ(Scene(), "Settings") << "the Escape that cancels does not also leave";
  }
  Tap("Canvas/ControlsPage/Jump/Key");
  // PadA in the same slot gives a message and goes on waiting, while PadB cancels. Jump must then
  // still have Space in slot 0 and PadA in slot 2.
  Press(Key::PadB);
  EXPECT_FALSE(Remap().capturing()) << "a pad alone can get out of a keyboard slot";
  EXPECT_EQ(Scene(), "Settings");
  EXPECT_EQ(Bindings::Get(Action::Jump, 0), Key::Space);
  EXPECT_EQ(Bindings::Get(Action::Jump, 2), Key::PadA);
}

TEST_F(SettingsControls, DefaultsPutEveryBindingBack) {
  EnterPage(1);
  Tap("Canvas/ControlsPage/Pause/Pad");
  Press(Key::PadY);
  EXPECT_EQ(Bindings::Get(Action::Pause, 2), Key::PadY);
  Tap("Canvas/ControlsPage/Defaults");
  EXPECT_EQ(Bindings::Get(Action::Pause, 2), Key::PadStart);
  // Going back to defaults removes the stored entry instead of writing PadStart into it.
  EXPECT_FALSE(eng::Prefs().HasKey("bindPause2"));
  EXPECT_EQ(TextOf("Canvas/ControlsPage/Pause/Pad"), "START");
}

// A stored binding that makes no sense is dropped with a log line; an action left without any
// keyboard key gets its default back, so the game stays playable by keyboard.
TEST_F(SettingsControls, StoredBindingsThatMakeNoSenseAreDroppedAndNoActionIsLeftWithoutAKey) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    std::vector<std::tuple<Action, int, Key>> expect;
    int lines;  // log lines about the bindings
  };
  // The line count is one for each refused entry plus one for each action given its defaults back.
  // Three actions on Left make 3 + 3 = 6, and the reserved key makes 1 + 1 = 2. Empty entries are
  // not refusals, so five emptied actions make 5, even though Left gets both of its keys back.
  const std::vector<Case> cases = {
      {"an unknown name, a pad button, a duplicate",
       {{"bindJump0", "NoSuchKey"}, {"bindThrow0", "PadA"}, {"bindPause1", "Left"}},
       {{Action::Jump, 0, Key::Space},
        {Action::Throw, 0, Key::F},
        {Action::Pause, 1, Key::None},
        {Action::Pause, 0, Key::Escape},
        {Action::Left, 0, Key::Left}},
       5},  // three refused, two actions given their default back
      {"three actions on Left",
       {{"bindJump0", "Left"}, {"bindThrow0", "Left"}, {"bindPause0", "Left"}},
       {{Action::Left, 0, Key::Left},
        {Action::Jump, 0, Key::Space},
        {Action::Throw, 0, Key::F},
        {Action::Pause, 0, Key::Escape}},
       6},
      {"a reserved key", {{"bindJump0", "F11"}}, {{Action::Jump, 0, Key::Space}}, 2},
      {"every slot empty",
       {{"bindLeft0", ""},
        {"bindLeft1", ""},
        {"bindRight0", ""},
        {"bindRight1", ""},
        {"bindJump0", ""},
        {"bindThrow0", ""},
        {"bindPause0", ""}},
       {{Action::Left, 0, Key::Left},
        {Action::Left, 1, Key::A},
        {Action::Right, 0, Key::Right},
        {Action::Jump, 0, Key::Space},
        {Action::Throw, 0, Key::F},
        {Action::Pause, 0, Key::Escape}},
       5},
      {"a default taken by another action",
       {{"bindJump0", ""}, {"bindThrow0", "Space"}},
       {{Action::Jump, 0, Key::Space}, {Action::Throw, 0, Key::F}},
       2},  // jump takes Space back, throw is then empty and takes F
      {"a player's own choice stays",
       {{"bindJump0", "J"}, {"bindJump1", ""}},
       {{Action::Jump, 0, Key::J}, {Action::Jump, 1, Key::None}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case stored. The entries then go straight into the preferences,
    // past the checks in Set, as if they had been read from an edited file.
    Bindings::ResetToDefaults();
    for (const auto& [key, value] : c.stored)
      eng::Prefs().SetString(key, value);
    eng::LogCapture log;
    Bindings::Load();
    for (const auto& [action, slot, key] : c.expect)
      EXPECT_EQ(Bindings::Get(action, slot), key)
          << Bindings::Name(action) << slot << " has " << eng::KeyName(Bindings::Get(action, slot));
    // Looks at slots 0 and 1 alone: slot 2 is the gamepad's, and a pad button does not count as a
    // keyboard key.
    for (int a = 0; a < Bindings::kActionCount; ++a)
      EXPECT_TRUE(Bindings::Get(Action(a), 0) != Key::None ||
                  Bindings::Get(Action(a), 1) != Key::None)
          << Bindings::Name(Action(a)) << " has a key";
    int lines = 0;
    for (const std::string& line : log.Lines())
      lines += line.find("bind") != std::string::npos;
    EXPECT_EQ(lines, c.lines);
    // The next launch finds the mended bindings stored: the same keys, and nothing to tell.
    const Bindings::Table first = game::Session().bindings;
    eng::LogCapture again;
    Bindings::Load();
    EXPECT_EQ(game::Session().bindings, first) << "the same keys at the next launch";
    for (const std::string& line : again.Lines())
      EXPECT_EQ(line.find("bind"), std::string::npos) << "told again: " << line;
  }
  Bindings::ResetToDefaults();
}

TEST_F(SettingsControls, ARemappedKeyDrivesThePlayer) {
  // Stored as preferences instead of set through Bindings, so the test passes only if the bindings
  // are loaded before the first key is pressed. Only slot 0 of each action changes, which is why D
  // still walks right at the end.
  eng::Prefs().SetString("bindJump0", "K");
  eng::Prefs().SetString("bindRight0", "L");
  PlayHero();
  Land();
  Press(Key::Space);
  EXPECT_LE(game::Run().velocity.y, 0) << "space no longer jumps";
  Land();
  Hold(Key::K, true);
  EXPECT_GT(game::Run().velocity.y, 0) << "K jumps";
  Hold(Key::K, false);
  Hold(Key::L, true);
  EXPECT_EQ(game::Run().input.x, 1) << "L walks right";
  Hold(Key::L, false);
  Hold(Key::Right, true);
  EXPECT_EQ(game::Run().input.x, 0) << "the right arrow is not bound any more";
  Hold(Key::D, true);
  EXPECT_EQ(game::Run().input.x, 1) << "D, the second key, still is";
}

TEST_F(SettingsControls, TheGamepadPlaysAndPausesThroughItsButtons) {
  PlayHero();
  Land();
  Hold(Key::PadStickRight, true);
  EXPECT_EQ(game::Run().input.x, 1) << "the stick walks";
  Hold(Key::PadA, true);
  EXPECT_GT(game::Run().velocity.y, 0) << "A jumps";
  Hold(Key::PadA, false);
  // The stick is released before the scene changes, so that no held input reaches the level
  // started next.
  Hold(Key::PadStickRight, false);

  PlayLevel();
  Press(Key::PadStart);
  EXPECT_TRUE(game::Run().flags.paused) << "start pauses";
  Press(Key::PadB);
  EXPECT_FALSE(game::Run().flags.paused) << "B steps back out of the pause";
}

TEST_F(SettingsControls, VolumesReachTheAudioDeviceAndTheNextLaunch) {
  EnterPage(2);
  auto* music = Find("Canvas/SoundPage/Music")->Get<eng::Slider>();
  auto* effects = Find("Canvas/SoundPage/Effects")->Get<eng::Slider>();
  EXPECT_EQ(music->value, 60) << "music sits under the effects by default";
  EXPECT_EQ(effects->value, 100);
  // Sliders and preferences count in whole percent, while the audio device works with fractions:
  // 40 becomes 0.4 and 25 becomes 0.25.
  music->setValue(40);
  effects->setValue(25);
  Frames(1);
  EXPECT_EQ(TextOf("Canvas/SoundPage/MusicValue"), "40");
  EXPECT_EQ(eng::Prefs().GetInt("musicVolume", -1), 40);
  EXPECT_EQ(eng::Prefs().GetInt("effectsVolume", -1), 25);

  PlayLevel();
  auto* device = dynamic_cast<eng::SilentAudioDevice*>(eng::Audio::device());
  ASSERT_TRUE(device);
  auto* intro = Find("SoundManager/Intro")->Get<eng::AudioSource>();
  ASSERT_TRUE(intro->isPlaying());
  EXPECT_NEAR(device->EffectiveVolume(intro->voice()), 0.4f, 1e-6) << "music plays at 40%";
  auto* fx = runtime.world().CreateObject("Fx")->Add<eng::AudioSource>();
  // Playing the same clip as the intro shows that the volume group depends on the source and not
  // on the sound: one clip is heard at 0.4 as music and at 0.25 as an effect.
  fx->clip = intro->clip;
  fx->Play();
  EXPECT_NEAR(device->EffectiveVolume(fx->voice()), 0.25f, 1e-6) << "effects at 25%";
  eng::Audio::setEffectsVolume(0.5f);
  EXPECT_NEAR(device->EffectiveVolume(fx->voice()), 0.5f, 1e-6) << "a playing voice follows";
  EXPECT_NEAR(device->EffectiveVolume(intro->voice()), 0.4f, 1e-6) << "music does not";

  // The next launch starts with the stored volumes.
  eng::Prefs().Save();
  // The volume is shared by the whole process, so it is moved away from 0.4 first. Otherwise the
  // second runtime would pass without reading the stored value. Saving beforehand puts the
  // preferences in the folder that runtime opens.
  eng::Audio::setMusicVolume(1);
  eng::Runtime again;
  eng::RuntimeOptions options;
  options.headless = true;
  options.dataDir = folder.string();
  std::string error;
  ASSERT_TRUE(again.Init(options, &error)) << error;
  EXPECT_NEAR(eng::Audio::musicVolume(), 0.4f, 1e-6);
}

TEST_F(SettingsControls, ScreenSettingsAreStoredAndAppliedAtOnce) {
  EnterPage(2);
  EXPECT_EQ(TextOf("Canvas/SoundPage/Fullscreen/Value"), "OFF");
  Tap("Canvas/SoundPage/Fullscreen/Value");
  EXPECT_TRUE(eng::Display::fullscreen());
  EXPECT_EQ(eng::Prefs().GetInt("fullscreen", -1), 1);
  EXPECT_EQ(TextOf("Canvas/SoundPage/Fullscreen/Value"), "ON");
  Press(Key::F11);
  EXPECT_FALSE(eng::Display::fullscreen()) << "F11 switches it on any screen";
  Frames(1);
  EXPECT_EQ(TextOf("Canvas/SoundPage/Fullscreen/Value"), "OFF") << "the page follows F11";
  Start("Entry");
  // Alt stays down through both frames of the Enter press. Fullscreen was just switched off by
  // F11, so finding it on proves that this chord toggled it.
  Hold(Key::LeftAlt, true);
  Press(Key::Enter);
  EXPECT_TRUE(eng::Display::fullscreen()) << "so does Alt+Enter";
  Hold(Key::LeftAlt, false);

  EnterPage(2);
  EXPECT_EQ(TextOf("Canvas/SoundPage/IntegerScale/Value"), "ON");
  Tap("Canvas/SoundPage/IntegerScale/Value");
  EXPECT_FALSE(eng::Display::integerScale());
  EXPECT_EQ(eng::Prefs().GetInt("integerScale", -1), 0);
}

TEST_F(SettingsControls, TheGhostIsOnUntilSwitchedOffAndTheSwitchIsStored) {
  EnterPage(2);
  EXPECT_EQ(TextOf("Canvas/SoundPage/Ghost/Value"), "ON");
  Tap("Canvas/SoundPage/Ghost/Value");
  EXPECT_EQ(TextOf("Canvas/SoundPage/Ghost/Value"), "OFF");
  EXPECT_FALSE(game::Ghosts::Enabled());
  // Opens the preferences again from the folder without a call to Save, so the 0 must already have
  // been written by the tap itself.
  eng::ResetPrefsForTests(folder.string());
  EXPECT_EQ(eng::Prefs().GetInt("ghost", -1), 0) << "stored at once, for the next launch";
  Start("Settings");
  EnterPage(2);
  EXPECT_EQ(TextOf("Canvas/SoundPage/Ghost/Value"), "OFF");
  Tap("Canvas/SoundPage/Ghost/Value");
  EXPECT_TRUE(game::Ghosts::Enabled());
}

TEST_F(SettingsControls, TouchButtonsShowAutomaticallyAlwaysOrNever) {
  EnterPage(2);
  EXPECT_EQ(TextOf("Canvas/SoundPage/TouchMode/Value"), "AUTOMATIC");
  struct Case {
    const char* mode;
    bool shownAtStart;
  };
  // The order follows the button: each tap moves one step from automatic to always, to never and
  // back to automatic. Reordering the cases would break the mode check after the tap.
  for (Case c : {Case{"ALWAYS", true}, Case{"NEVER", false}, Case{"AUTOMATIC", false}}) {
    // The automatic round comes last and expects hidden buttons at the start, although the earlier
    // rounds touched the screen, so the run state is cleared each time.
    game::ResetRunState();
    EnterPage(2);
    Tap("Canvas/SoundPage/TouchMode/Value");
    ASSERT_EQ(TextOf("Canvas/SoundPage/TouchMode/Value"), c.mode);
    PlayLevel();
    Frames(1);
    EXPECT_EQ(Shown("Canvas/Jump"), c.shownAtStart) << c.mode;
    // A finger on the screen: automatic shows them from then on.
    StepWith([](eng::InputState& in) { in.PointerDown(1, {427, 200}); });
    // The finger is lifted before the check, so automatic mode has to remember the touch and not
    // merely show the buttons while it lasts.
    StepWith([](eng::InputState& in) { in.PointerUp(1); });
    Frames(1);
    EXPECT_EQ(Shown("Canvas/Jump"), std::string(c.mode) != "NEVER") << c.mode << " after a touch";
  }
}

// Down from each page's tab walks that page from the top, its sliders included: a wide slider
// under a tab at its end is straight below it, though their middles are far apart.
TEST_F(SettingsControls, DownFromATabWalksItsPageFromTheTop) {
  struct Case {
    int page;
    const char* tab;
    std::vector<std::string> walk;  // the focus after each Down
  };
  const Case cases[] = {
      {0, "LayoutTab", {"Slider", "Reset", "Privacy"}},
      {2, "SoundTab", {"Music", "Effects", "Value"}},  // then the sound switch
  };
  for (const Case& c : cases) {
    EnterPage(c.page);
    // The first Down only has to make the focus visible. Where it lands does not matter, since the
    // focus is set on the tab right after.
    Press(Key::Down);  // shows the focus
    auto* ui = eng::UiSystem::Current();
    ui->SetFocus(Find(std::string("Canvas/Tabs/") + c.tab));
    for (const std::string& next : c.walk) {
      Press(Key::Down);
      EXPECT_EQ(Focus(), next) << "page " << c.page;
    }
  }
}

TEST_F(SettingsControls, TheMenuIsWalkedByKeysAlone) {
  Start("Entry");
  Seconds(3);  // the title slides in and the buttons come
  Press(Key::Down);
  EXPECT_EQ(Focus(), "NewGame") << "the first press shows the focus on the top button";
  Press(Key::Down);
  EXPECT_EQ(Focus(), "Settings");
  // Up and Down together come back to Settings, so the Enter that follows opens that screen only
  // if both directions work.
  Press(Key::Up);
  Press(Key::Down);
  Press(Key::Enter);
  EXPECT_EQ(Scene(), "Settings");
  Frames(1);
  Press(Key::Escape);
  EXPECT_EQ(Scene(), "Entry") << "Escape leaves the unchanged settings";
}

TEST_F(SettingsControls, DialogsKeepTheFocusAndTheBackKeyAnswersNo) {
  // Stage 2 counts as a game in progress, which puts Continue above the new game button. The
  // second Down then reaches new game, and Enter there opens the warning.
  Save({2, 1, 2, 0, 0, 0, 0, 0});  // a game to continue, so new game asks
  Start("Entry");
  Seconds(3);
  Press(Key::Down);
  EXPECT_EQ(Focus(), "Continue");
  Press(Key::Down);
  Press(Key::Enter);
  ASSERT_TRUE(Shown("Canvas/NewGameWarning"));
  Press(Key::Down);
  EXPECT_TRUE(Focus() == "Yes" || Focus() == "No") << "the focus moves into the dialog";
  Press(Key::Up);
  EXPECT_TRUE(Focus() == "Yes" || Focus() == "No") << "and cannot leave it";
  Press(Key::PadB);
  EXPECT_FALSE(Shown("Canvas/NewGameWarning")) << "B answers no";
  EXPECT_EQ(Scene(), "Entry");

  // The pause menu: Escape pauses, the focus walks its buttons, Enter resumes.
  PlayLevel();
  Press(Key::Escape);
  ASSERT_TRUE(game::Run().flags.paused);
  Press(Key::Down);
  EXPECT_EQ(Focus(), "Resume");
  Press(Key::Enter);
  EXPECT_FALSE(game::Run().flags.paused);

  // Game over: the back key declines the video.
  Save({2, 1, -1, 0, 0, 0, 0, 0});
  Start("GameOver");
  Frames(1);
  Press(Key::Escape);
  EXPECT_NE(Scene(), "GameOver") << "back takes the no answer";
}

}  // namespace
