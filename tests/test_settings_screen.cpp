// The control layout screen from the outside: the real "Settings" scene and the stand-in level,
// driven by taps, pointer drags and keys, read through the preferences and the scene.
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/platform/Files.h"
#include "engine/platform/OsServices.h"
#include "game/core/RunState.h"
#include "game/ui/SettingsManager.h"
#include "monetization/AppCoreData.h"
#include "test_flow_fixture.h"

namespace {

using flow_test::Game;
using game::SettingsManager;

// Drives the loaded "Settings" scene by path: the helpers find an object, feed input into single
// frames, and read back places, alphas and text. A change lives in the scene and clears the
// settingsSaved flag, which decides whether Back leaves or asks first. Save copies the layout,
// opacity and touch switch into the preferences, and the tests then start "1-1" to see the level
// pick them up. Reset differs in that it stores the defaults without a Save. Enter has to come
// before the helpers that look up objects of this screen.
class SettingsScreen : public Game {
 protected:
  void Enter() {
    Start("Settings");
    Frames(1);
  }
  // A missing object or transform gives -9999, -9999, a place no test expects, so a wrong path
  // fails the comparison instead of crashing.
  eng::Vec2 Anchored(const std::string& path) {
    auto* o = Find(path);
    auto* rt = o ? o->Get<eng::RectTransform>() : nullptr;
    return rt ? rt->anchoredPosition : eng::Vec2{-9999, -9999};
  }
  // Gives -1 when there is no image, which lies outside 0 to 1, so a missing button cannot pass
  // for one at opacity 0.
  float Alpha(const std::string& path) {
    auto* o = Find(path);
    auto* img = o ? o->Get<eng::Image>() : nullptr;
    return img ? img->color.a : -1;
  }
  // Looked up again on each call, because the tests leave the scene and come back to it. The
  // Settings scene must be loaded, as the result is dereferenced unchecked.
  eng::Slider& Opacity() { return *Find("Canvas/LayoutPage/Slider")->Get<eng::Slider>(); }
  // One frame with input added after the frame's reset, through the UI as a player's would go.
  void StepWith(const std::function<void(eng::InputState&)>& inject) {
    runtime.injectInput = inject;
    runtime.Step();
    // The callers' lambdas hold references to their own locals, so the hook must not outlive this
    // one step; left set, it would also repeat the input in later frames.
    runtime.injectInput = nullptr;
  }
  // A finger drag from a button's centre by `by` canvas pixels (y down), over a few frames.
  void Drag(const std::string& path, eng::Vec2 by) {
    auto* rt = Find(path)->Get<eng::RectTransform>();
    eng::Vec2 ui = rt->screenPosition();
    // UI y is counted from the bottom and the canvas from the top of a 480 pixel height, so UI y
    // 60 becomes canvas y 420.
    eng::Vec2 canvas{ui.x, 480 - ui.y};
    StepWith([&](eng::InputState& in) { in.PointerDown(1, canvas); });
    // Moves by quarters of the way: for {-100, -150} the offsets are -25, -37.5, then -50, -75,
    // then -75, -112.5, and at i = 4 exactly the full distance.
    for (int i = 1; i <= 4; ++i)
      StepWith([&](eng::InputState& in) { in.PointerMove(1, canvas + by * (i / 4.0f)); });
    StepWith([&](eng::InputState& in) { in.PointerUp(1); });
  }
  void Press(eng::Key key) {
    // Down and up take a frame each, so two calls with the same key count as two presses and not
    // as one held key.
    StepWith([&](eng::InputState& in) { in.SetKey(key, true); });
    StepWith([&](eng::InputState& in) { in.SetKey(key, false); });
  }
  eng::Preferences& Prefs() { return eng::Prefs(); }
};

TEST_F(SettingsScreen, FirstVisitShowsTheDefaultsAndLeavesAtOnce) {
  Enter();
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Jump"), (eng::Vec2{-180, 60}));
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Shoot"), (eng::Vec2{-60, 60}));
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Right"), (eng::Vec2{180, 60}));
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Left"), (eng::Vec2{60, 60}));
  EXPECT_EQ(Opacity().value, 60);
  EXPECT_EQ(TextOf("Canvas/LayoutPage/SliderValue"), "60");
  // The slider runs in hundredths of the image's alpha: 60 / 100 = 0.6.
  EXPECT_NEAR(Alpha("Canvas/LayoutPage/Jump"), 0.6f, 1e-6) << "the buttons show the opacity";
  EXPECT_TRUE(Prefs().HasKey("IsTouchWork"));
  // The fallback of -1 is neither on nor off, so a key that was never stored cannot pass.
  EXPECT_EQ(Prefs().GetInt("IsTouchWork", -1), 1) << "a first visit stores touch as on";
  EXPECT_TRUE(game::Run().flags.settingsSaved);
  for (const char* hidden :
       {"Canvas/SaveWarning", "Canvas/SavedText", "Canvas/PrivacyPanel", "Canvas/KeyboardPanel"})
    EXPECT_FALSE(Shown(hidden)) << hidden;
  Tap("Canvas/Back");
  EXPECT_EQ(Scene(), "Entry") << "nothing changed, so back leaves without asking";
}

TEST_F(SettingsScreen, DraggingAButtonAsksBeforeLeavingAndLeavingDropsIt) {
  Enter();
  Drag("Canvas/LayoutPage/Jump", {-100, -150});
  eng::Vec2 moved = Anchored("Canvas/LayoutPage/Jump");
  // From the default -180, 60: x is -180 - 100 = -280, and going 150 up the canvas raises y to 60
  // + 150 = 210.
  EXPECT_NEAR(moved.x, -280, 0.01);
  EXPECT_NEAR(moved.y, 210, 0.01) << "canvas y runs down, UI y up";
  EXPECT_FALSE(game::Run().flags.settingsSaved);
  EXPECT_NE(game::Session().dragPosition.x, 0) << "the world point under the finger is kept";
  EXPECT_EQ(game::Session().dragPosition.z, 0);

  Tap("Canvas/Back");
  EXPECT_EQ(Scene(), "Settings");
  EXPECT_TRUE(Shown("Canvas/SaveWarning"));
  Tap("Canvas/SaveWarning/Panel/No");
  EXPECT_FALSE(Shown("Canvas/SaveWarning"));
  EXPECT_EQ(Scene(), "Settings");
  // No closed only the dialog and the move is still unsaved, so Back has to ask a second time
  // before Yes can be tapped.
  Tap("Canvas/Back");
  Tap("Canvas/SaveWarning/Panel/Yes");
  EXPECT_EQ(Scene(), "Entry");
  EXPECT_FALSE(Prefs().HasKey("jumpPosX")) << "leaving without saving stores no place";
  // A save would have put 1 here, as the later tests show.
  EXPECT_EQ(Prefs().GetInt("buttonDefault", 0), 0);
}

TEST_F(SettingsScreen, TheKeysPickUpMoveAndPutDownAButton) {
  Enter();
  auto* ui = eng::UiSystem::Current();
  Press(eng::Key::Down);  // shows the focus
  // Focus is set directly so the test does not depend on the order in which the arrows walk the
  // buttons.
  ui->SetFocus(Find("Canvas/LayoutPage/Jump"));
  Press(eng::Key::Enter);  // picks it up
  EXPECT_TRUE(game::Run().flags.settingsSaved) << "picking up moves nothing";
  for (eng::Key k : {eng::Key::Left, eng::Key::Left, eng::Key::Up})
    Press(k);
  // Each arrow press moves a held button 10: two Lefts give -180 - 20 = -200 and one Up gives 60 +
  // 10 = 70.
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Jump"), (eng::Vec2{-200, 70}));
  EXPECT_FALSE(game::Run().flags.settingsSaved);
  Press(eng::Key::Escape);  // puts it down, does not leave or ask
  EXPECT_FALSE(Shown("Canvas/SaveWarning"));
  Press(eng::Key::Left);
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Jump"), (eng::Vec2{-200, 70})) << "put down: arrows move "
                                                                          "the focus again";
  // The last Left went to the focus, which has moved off Jump while Jump itself kept its place.
  EXPECT_NE(ui->focused(), Find("Canvas/LayoutPage/Jump"));
}

TEST_F(SettingsScreen, MovingTheSliderMarksTheScreenUnsavedUntilItIsBack) {
  Enter();
  Opacity().setValue(75);
  Frames(1);
  EXPECT_EQ(TextOf("Canvas/LayoutPage/SliderValue"), "75");
  EXPECT_NEAR(Alpha("Canvas/LayoutPage/Left"), 0.75f, 1e-6);
  EXPECT_FALSE(game::Run().flags.settingsSaved);
  // The flag is not worked out by comparing with the opening value: 60 is where the slider began,
  // and returning there still leaves the screen unsaved.
  Opacity().setValue(60);
  Frames(1);
  EXPECT_FALSE(game::Run().flags.settingsSaved) << "once dirty, only saving makes it clean";
}

TEST_F(SettingsScreen, SavedLayoutAndOpacityReachTheLevel) {
  Enter();
  Drag("Canvas/LayoutPage/Jump", {-100, -150});
  // Kept to compare exactly with what the level and a second visit read back from the preferences.
  eng::Vec2 moved = Anchored("Canvas/LayoutPage/Jump");
  Opacity().setValue(37);
  Frames(1);
  Tap("Canvas/LayoutPage/Save");
  EXPECT_TRUE(game::Run().flags.settingsSaved);
  EXPECT_TRUE(Shown("Canvas/SavedText")) << "the notice follows a save of changes";
  // The extra 0.05 seconds carries the clock past the limit, so the check does not hang on the
  // very frame where the notice ends.
  Seconds(SettingsManager::kSavedTextSeconds + 0.05);
  EXPECT_FALSE(Shown("Canvas/SavedText")) << "and goes after a second";
  // 1 tells the screen and the levels to use the stored places; 0 means the defaults.
  EXPECT_EQ(Prefs().GetInt("buttonDefault", 0), 1);
  // The opacity is stored as text, unlike the places, which are floats.
  EXPECT_EQ(Prefs().GetString("sliderValue", "?"), "37");
  EXPECT_EQ(Prefs().GetInt("IsTouchWork", -1), 1);

  Start("1-1");
  Frames(2);
  EXPECT_EQ(Anchored("Canvas/Jump"), moved) << "the level places the button where it was saved";
  // Throw stands where the layout screen shows Shoot, which was not dragged and so was saved at
  // its default.
  EXPECT_EQ(Anchored("Canvas/Throw"), (eng::Vec2{-60, 60}));
  EXPECT_NEAR(Alpha("Canvas/Jump"), 0.37f, 1e-6);

  // Back on the screen the saved place is shown again.
  Enter();
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Jump"), moved);
  EXPECT_EQ(Opacity().value, 37);
  EXPECT_TRUE(game::Run().flags.settingsSaved);
}

TEST_F(SettingsScreen, SavingAtOpacityZeroSwitchesTouchOffUntilSavedAgain) {
  Prefs().SetInt("touchButtons", 1);  // shown on this desktop too, to tap them
  Enter();
  Opacity().setValue(0);
  Frames(1);
  Tap("Canvas/LayoutPage/Save");
  EXPECT_EQ(Prefs().GetInt("IsTouchWork", -1), 0);
  EXPECT_EQ(Prefs().GetString("sliderValue", "?"), "0");

  Start("1-1");
  Frames(2);
  EXPECT_EQ(Alpha("Canvas/Jump"), 0) << "the touch buttons are invisible";
  // Jumping is allowed here, so the only thing left to hold the jump back is that touch is off.
  game::Run().controls.canJump = true;
  Tap("Canvas/Jump");
  EXPECT_FALSE(game::Run().controls.jump) << "and do nothing";

  Enter();
  // 1 is the smallest step above 0, which pins the switch to exactly zero and not to some faint
  // opacity.
  Opacity().setValue(1);
  Frames(1);
  Tap("Canvas/LayoutPage/Save");
  EXPECT_EQ(Prefs().GetInt("IsTouchWork", -1), 1) << "an opacity of 1 turns them back on";
}

TEST_F(SettingsScreen, SavingWithNothingChangedStoresAllButShowsNoNotice) {
  Enter();
  Tap("Canvas/LayoutPage/Save");
  EXPECT_FALSE(Shown("Canvas/SavedText"));
  EXPECT_EQ(Prefs().GetInt("buttonDefault", 0), 1);
  // Fallbacks of -1 match none of the defaults, so these lines prove the values were written even
  // though nothing had changed.
  EXPECT_EQ(Prefs().GetFloat("dirLeftX", -1), 60);
  EXPECT_EQ(Prefs().GetFloat("jumpPosX", -1), -180);
  EXPECT_EQ(Prefs().GetString("sliderValue", "?"), "60");
}

TEST_F(SettingsScreen, ResetThenLeaveGivesTheLevelsTheDefaults) {
  // With the stored layout in use but only Jump's place present, the screen must not fill in
  // defaults for the other buttons.
  Prefs().SetInt("buttonDefault", 1);
  Prefs().SetFloat("jumpPosX", -300);
  Prefs().SetFloat("jumpPosY", 200);
  Prefs().SetString("sliderValue", "80");
  Prefs().SetInt("IsTouchWork", 1);
  Enter();
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Jump"), (eng::Vec2{-300, 200}));
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Left"), (eng::Vec2{0, 0})) << "absent places read as 0";
  Tap("Canvas/LayoutPage/Reset");
  EXPECT_EQ(Anchored("Canvas/LayoutPage/Jump"), (eng::Vec2{-180, 60}));
  EXPECT_EQ(Opacity().value, 60);
  EXPECT_FALSE(game::Run().flags.settingsSaved);
  Tap("Canvas/Back");
  Tap("Canvas/SaveWarning/Panel/Yes");
  // Yes drops unsaved changes, yet the 1 set above has become 0, so the write came from Reset
  // itself.
  EXPECT_EQ(Prefs().GetInt("buttonDefault", -1), 0) << "reset is stored at once";
  EXPECT_EQ(Prefs().GetString("sliderValue", "?"), "");
  EXPECT_EQ(Prefs().GetInt("IsTouchWork", -1), 1) << "reset leaves touch as it was";

  Start("1-1");
  Frames(2);
  EXPECT_EQ(Anchored("Canvas/Jump"), (eng::Vec2{-180, 60}));
  EXPECT_NEAR(Alpha("Canvas/Jump"), 0.6f, 1e-6) << "an empty stored opacity means 60";
}

TEST_F(SettingsScreen, PanelsAndThePrivacyAnswer) {
  std::optional<std::string> opened;
  // The handler stands in for opening a browser and records the address; it refers to the local
  // above, so it is taken out again at the end of the test.
  eng::SetOpenURLHandler([&](const std::string& url) {
    opened = url;
    return true;
  });
  Enter();
  Tap("Canvas/LayoutPage/Keyboard");
  EXPECT_TRUE(Shown("Canvas/KeyboardPanel"));
  Tap("Canvas/KeyboardPanel/Panel/Close");
  EXPECT_FALSE(Shown("Canvas/KeyboardPanel"));

  struct Case {
    const char* answer;
    int stored;
  };
  // The stored number is the reverse of the answer: No stores 1 and Yes stores 0.
  for (Case c : {Case{"No", 1}, Case{"Yes", 0}}) {
    Tap("Canvas/LayoutPage/Privacy");
    EXPECT_TRUE(Shown("Canvas/PrivacyPanel"));
    Tap(std::string("Canvas/PrivacyPanel/Panel/") + c.answer);
    EXPECT_FALSE(Shown("Canvas/PrivacyPanel"));
    EXPECT_EQ(Prefs().GetInt("adNo", -1), c.stored) << c.answer;
  }
  // The address is the deployment's, which the main menu read on the way here.
  auto json = nlohmann::json::parse(
      eng::ReadFileText(std::string(TIDELARK_SOURCE_ASSETS) + "/config/monetization.json")
          .value_or(""),
      nullptr, false);
  std::string error;
  auto deployment = TavroMonetization::Config::ReadDeployment(json, error);
  ASSERT_TRUE(deployment) << error;
  TavroMonetization::Config::AppCoreData::SetDeployment(*deployment);
  Tap("Canvas/LayoutPage/Privacy");
  Tap("Canvas/PrivacyPanel/Panel/Policy");
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened, deployment->privacyUrl);
  // The deployment is shared by the whole process, so it is emptied for the tests that follow.
  TavroMonetization::Config::AppCoreData::SetDeployment({});
  EXPECT_TRUE(game::Run().flags.settingsSaved) << "the panels change nothing of the layout";
  eng::SetOpenURLHandler(nullptr);
}

TEST_F(SettingsScreen, EscapeClosesWhatIsOpenThenAsksThenLeaves) {
  Enter();
  Tap("Canvas/LayoutPage/Keyboard");
  Press(eng::Key::Escape);
  EXPECT_FALSE(Shown("Canvas/KeyboardPanel"));
  EXPECT_EQ(Scene(), "Settings");
  Opacity().setValue(20);
  Frames(1);
  Press(eng::Key::Escape);
  EXPECT_TRUE(Shown("Canvas/SaveWarning")) << "unsaved: back asks";
  Press(eng::Key::Escape);
  EXPECT_FALSE(Shown("Canvas/SaveWarning")) << "back on the dialog answers no";
  EXPECT_EQ(Scene(), "Settings");
  // Answering no kept the change, so it is saved here; with nothing unsaved, the next Escape
  // leaves without a dialog.
  Tap("Canvas/LayoutPage/Save");
  Press(eng::Key::Escape);
  EXPECT_EQ(Scene(), "Entry");
}

}  // namespace
