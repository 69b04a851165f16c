// The touch buttons' handlers and placement: what the flags do to the player, buttons hidden while
// held, the stored layout and opacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Registry.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Ui.h"
#include "game/core/Bindings.h"
#include "game/core/ButtonPosition.h"
#include "game/core/Controls.h"
#include "game/core/RunState.h"
#include "support/player_level.h"

namespace {

using eng::Vec2;
using game::Controls;
using game::PlayerController;
using player_test::Level;

// A Controls object made the way the level loader makes it, so buttons can call it by name.
Controls* MakeControls(Level& level) {
  // A static initialiser runs once per process, so the components are registered a single time
  // however many tests call this.
  static const bool registered = [] {
    app::RegisterAllComponents();
    return true;
  }();
  (void)registered;
  auto* o = level.world.CreateObject("Controls");
  // The component is found and attached under the name "Controls". The buttons further down name
  // the same component in their handlers, so the two spellings must match.
  auto* c = static_cast<Controls*>(
      o->AttachComponent(eng::ComponentRegistry::Get().Find("Controls")->create(), "Controls"));
  level.world.Wake(o);
  return c;
}

// Turns a handler's name into a call, so the cases can list presses as plain text. A handler used
// in a case must have an entry in the table.
void Call(Controls* c, const std::string& handler) {
  using H = void (Controls::*)();
  static const std::vector<std::pair<std::string, H>> table = {
      {"MoveRight", &Controls::MoveRight}, {"MoveLeft", &Controls::MoveLeft},
      {"MoveStop", &Controls::MoveStop},   {"Jump", &Controls::Jump},
      {"JumpExit", &Controls::JumpExit},   {"Shoot", &Controls::Shoot},
      {"ShootExit", &Controls::ShootExit}};
  for (auto& [name, fn] : table)
    if (name == handler) return (c->*fn)();
  // FAIL returns from the function it stands in, which is why this one has to return void. The
  // caller goes on, with the test marked as failed.
  FAIL() << "no handler " << handler;
}

// One run of presses and releases, and what it leaves: the two flags, and the speed the player
// settles at.
struct DirectionCase {
  const char* name;
  std::vector<const char*> events;
  int touchWorks;
  bool left, right;
  float direction;  // where the player goes afterwards: −1, 0, +1
};

class PlayerControlsDirection : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(PlayerControlsDirection, ButtonsSetTheFlagsThePlayerFollows) {
  const DirectionCase& c = GetParam();
  Level level;
  level.Ground(-10, 10);
  // Stored before Controls exists, so the setting is in place whenever Controls reads it.
  eng::Prefs().SetInt("IsTouchWork", c.touchWorks);
  Controls* controls = MakeControls(level);
  level.Player({0, 0});
  level.Frame();
  for (const char* e : c.events) {
    Call(controls, e);
    // The time between events lets the player start moving, so a later press has to turn around a
    // body already under way.
    level.Seconds(0.3f);
  }
  EXPECT_EQ(game::Run().controls.dirLeft, c.left);
  EXPECT_EQ(game::Run().controls.dirRight, c.right);
  level.Seconds(1.5f);
  // The speed approaches its goal gradually, hence the wait and the tolerance. Full walking speed
  // is 1, so it can be compared with the direction directly.
  EXPECT_NEAR(game::Run().velocity.x, c.direction, 1e-2);
}

// The newest press wins: right after left clears the left flag. There is a single MoveStop for
// both arrows, so letting go of left also stops a player whose right button is still down. With
// touch switched off a press does nothing, but a release is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Presses, PlayerControlsDirection,
    ::testing::Values(
        DirectionCase{"left_held", {"MoveLeft"}, 1, true, false, -1},
        DirectionCase{"left_held_right_pressed", {"MoveLeft", "MoveRight"}, 1, false, true, 1},
        DirectionCase{"left_held_right_pressed_left_released",
                      {"MoveLeft", "MoveRight", "MoveStop"},
                      1,
                      false,
                      false,
                      0},
        DirectionCase{"touch_switched_off", {"MoveRight"}, 0, false, false, 0},
        DirectionCase{"release_works_even_if_switched_off", {"MoveStop"}, 0, false, false, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerControls, StartResetsTheFlags) {
  Level level;
  // What a level left: buttons held, presses not taken, neither button re-armed.
  game::Run().controls = {
      .dirLeft = true, .dirRight = true, .jump = true, .shoot = true, .sprinting = true};
  // The state above was set before Controls is created and must be gone after its first frame, or
  // a button held at the end of one level would act in the next.
  MakeControls(level);
  level.Frame();
  const game::ControlFlags& c = game::Run().controls;
  EXPECT_FALSE(c.dirLeft || c.dirRight || c.jump || c.shoot || c.sprinting);
  EXPECT_TRUE(c.canJump && c.canShoot);
}

TEST(PlayerControls, HoldingJumpGivesOneJump) {
  Level level;
  level.Ground(-5, 5);
  Controls* controls = MakeControls(level);
  level.Player({0, 0});
  level.Frames(2);
  controls->Jump();
  EXPECT_TRUE(game::Run().controls.jump);
  // The request lives for one frame here because the player takes it. The flag alone does not tell
  // whether the button is still down.
  level.Frame();
  EXPECT_FALSE(game::Run().controls.jump) << "the player took the request";
  level.Seconds(1);
  // Jump only raises a request while the button is armed. The first press disarmed it, and time
  // passing does not change that; JumpExit does.
  controls->Jump();  // pressed again without letting go
  EXPECT_FALSE(game::Run().controls.jump);
  controls->JumpExit();
  controls->Jump();
  EXPECT_TRUE(game::Run().controls.jump);
}

// The touch buttons are one more device behind the player's actions. A key press lasts its
// frame; a touch press lasts until the one who acts on it takes it.
TEST(PlayerControls, TouchPressesWaitToBeTakenKeyPressesLastTheirFrame) {
  using game::Action;
  using game::Bindings;
  // There is no player in this level, so a press stays until the test itself takes it.
  Level level;
  Controls* controls = MakeControls(level);
  level.Frame();
  struct Press {
    const char* name;
    Action action;
    void (Controls::*press)();
  };
  for (const Press& p : {Press{"jump", Action::Jump, &Controls::Jump},
                         Press{"throw", Action::Throw, &Controls::Shoot}}) {
    (controls->*p.press)();
    EXPECT_TRUE(Bindings::Down(p.action)) << p.name << ": the touch press";
    level.Frame();
    EXPECT_TRUE(Bindings::Down(p.action)) << p.name << ": still there a frame later";
    // Taking clears the request for a touch button only. With a key there is nothing to clear: the
    // press ends with its frame, whether someone took it or not.
    Bindings::Take(p.action);
    EXPECT_FALSE(Bindings::Down(p.action)) << p.name << ": taken";
  }
  level.Hold(eng::Key::Space);
  EXPECT_TRUE(Bindings::Down(Action::Jump)) << "the key press";
  Bindings::Take(Action::Jump);
  EXPECT_TRUE(Bindings::Down(Action::Jump)) << "a key press is not taken away within its frame";
  // Down and Held part here: the key is still pressed, so Held stays true, but Down reports only
  // the frame in which it went down.
  level.Frame();
  EXPECT_FALSE(Bindings::Down(Action::Jump)) << "held on, no new press";
  EXPECT_TRUE(Bindings::Held(Action::Jump));
}

// What the hero means to do (run.input.x) with touch and keys at once, before and after the exit.
struct IntentCase {
  const char* name;
  eng::Key key;  // held (Key::None: none)
  bool touchLeft, touchRight;
  bool levelCleared;
  float intent;
};

class PlayerControlsIntent : public ::testing::TestWithParam<IntentCase> {};

TEST_P(PlayerControlsIntent, TouchArrowsWinUntilTheLevelIsCleared) {
  const IntentCase& c = GetParam();
  Level level;
  level.Ground(-10, 10);
  level.Player({0, 0});
  level.Frame();
  // Written straight into the run state after the first frame. The level has no Controls object,
  // so nothing resets these flags before the next frame reads them.
  game::Run().levelCleared = c.levelCleared;
  game::Run().controls.dirLeft = c.touchLeft;
  game::Run().controls.dirRight = c.touchRight;
  if (c.key != eng::Key::None) level.Hold(c.key);
  level.Frame();
  // The two devices are not added up: touch right with key left gives 1, not 0. After the exit is
  // reached touch is left out, so the same pair gives -1.
  EXPECT_EQ(game::Run().input.x, c.intent);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PlayerControlsIntent,
    ::testing::Values(
        IntentCase{"touch_right_over_key_left", eng::Key::Left, false, true, false, 1},
        IntentCase{"touch_left_over_key_d", eng::Key::D, true, false, false, -1},
        IntentCase{"key_alone", eng::Key::A, false, false, false, -1},
        IntentCase{"cleared_touch_left_out", eng::Key::None, true, false, true, 0},
        IntentCase{"cleared_key_still_counts", eng::Key::Left, false, true, true, -1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerControls, ShootAndSprintRelease) {
  Level level;
  Controls* controls = MakeControls(level);
  level.Frame();
  controls->Shoot();
  EXPECT_TRUE(game::Run().controls.sprinting);
  EXPECT_TRUE(game::Run().controls.shoot);
  controls->ShootExit();
  level.Seconds(0.15f);
  EXPECT_TRUE(game::Run().controls.sprinting) << "sprint outlasts the release by 0.2 s";
  controls->Shoot();  // a second tap inside the delay
  controls->ShootExit();
  level.Seconds(0.15f);
  EXPECT_TRUE(game::Run().controls.sprinting) << "the second tap stopped the first release";
  level.Seconds(0.1f);
  EXPECT_FALSE(game::Run().controls.sprinting);
  // Letting go arms the button again; otherwise the next Shoot would make no request.
  EXPECT_TRUE(game::Run().controls.canShoot);
}

// The press and its matching release go by handler name. The last case hides the receiver of the
// release as well as the button.
struct HiddenCase {
  const char* name;
  const char* press;
  const char* release;
  bool hideControlsToo;  // the object with Controls is hidden along with the button
};

class PlayerControlsHidden : public ::testing::TestWithParam<HiddenCase> {};

// Pausing or dying hides the touch buttons, possibly while a finger is on one.
TEST_P(PlayerControlsHidden, AButtonHiddenWhileHeldLeavesNothingStuck) {
  const HiddenCase& c = GetParam();
  Level level;
  Controls* controls = MakeControls(level);
  auto* canvas = level.world.CreateObject("Canvas");
  // A child of the canvas: it is hidden through its parent, not by a call on the button itself.
  auto* button = level.world.CreateObject("Button", canvas);
  auto* b = button->Add<eng::Button>();
  // The handler is named by object, component and method and looked up by those names, so Controls
  // has to come from the registry as MakeControls does it.
  b->onPointerDown.push_back({eng::MakeRef(&controls->gameObject()), "Controls", c.press});
  b->onPointerUp.push_back({eng::MakeRef(&controls->gameObject()), "Controls", c.release});
  level.Frame();
  b->Press(1);
  level.Seconds(0.5f);
  // Checks that the press arrived. Without this the last two checks would also pass if the button
  // had done nothing at all.
  ASSERT_TRUE(game::Run().controls.dirRight || game::Run().controls.sprinting);
  // Controls goes first, so the release caused by hiding the button meets an inactive receiver.
  // The sprint has to end all the same.
  if (c.hideControlsToo) controls->gameObject().SetActive(false);
  canvas->SetActive(false);
  // Longer than the 0.2 s by which a sprint outlasts its release, so a normal release has had time
  // to finish.
  level.Seconds(0.3f);
  EXPECT_FALSE(game::Run().controls.dirRight);
  EXPECT_FALSE(game::Run().controls.sprinting);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PlayerControlsHidden,
                         ::testing::Values(HiddenCase{"right", "MoveRight", "MoveStop", false},
                                           HiddenCase{"shoot", "Shoot", "ShootExit", false},
                                           HiddenCase{"shoot_with_controls", "Shoot", "ShootExit",
                                                      true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerControls, ControlsHiddenDuringTheSprintReleaseEndsTheSprint) {
  Level level;
  Controls* controls = MakeControls(level);
  level.Frame();
  controls->Shoot();
  controls->ShootExit();
  controls->gameObject().SetActive(false);  // its pending release timer dies with it
  // Checked without running a frame: hiding the object has to end the sprint by itself, as the
  // delayed end can no longer come.
  EXPECT_FALSE(game::Run().controls.sprinting);
}

// --- placement ---

struct LayoutCase {
  const char* name;
  int buttonDefault;
  bool storePositions;
  Vec2 jump, shoot, right, left;
};

class PlayerControlsLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PlayerControlsLayout, ButtonsTakeTheStoredOrDefaultLayout) {
  const LayoutCase& c = GetParam();
  Level level;
  auto& prefs = eng::Prefs();
  prefs.SetInt("buttonDefault", c.buttonDefault);
  if (c.storePositions) {
    // The values run 10, 20 and so on to 80 in this order, so each key has its own and a mix-up of
    // two keys or of x and y shows. The default case stores them as well, to show that
    // buttonDefault 0 passes them over.
    const char* keys[] = {"jumpPosX",  "jumpPosY",  "shootPosX", "shootPosY",
                          "dirRightX", "dirRightY", "dirLeftX",  "dirLeftY"};
    for (int i = 0; i < 8; ++i)
      prefs.SetFloat(keys[i], float(10 * (i + 1)));
  }
  // Roles 0 to 3 set one flag each; 4 matches none and gives the button without a role.
  auto make = [&](int role) {
    auto* o = level.world.CreateObject("Button");
    auto* rect = o->Add<eng::RectTransform>();
    // A place that no layout uses, so a button that was not moved can be told from one that was.
    rect->anchoredPosition = {-7, -7};
    o->Add<eng::Image>();
    auto* bp = o->Add<game::ButtonPosition>();
    bp->jumpButton = role == 0;
    bp->shootButton = role == 1;
    bp->dirRight = role == 2;
    bp->dirLeft = role == 3;
    return rect;
  };
  auto *jump = make(0), *shoot = make(1), *right = make(2), *left = make(3), *none = make(4);
  level.Frame();
  EXPECT_EQ(jump->anchoredPosition, c.jump);
  EXPECT_EQ(shoot->anchoredPosition, c.shoot);
  EXPECT_EQ(right->anchoredPosition, c.right);
  EXPECT_EQ(left->anchoredPosition, c.left);
  EXPECT_EQ(none->anchoredPosition, Vec2(-7, -7)) << "a button with no role keeps its place";
}

// With the stored layout chosen but nothing stored, each coordinate falls back to 0 and not to the
// default layout.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PlayerControlsLayout,
    ::testing::Values(LayoutCase{"default", 0, true, {-180, 60}, {-60, 60}, {180, 60}, {60, 60}},
                      LayoutCase{"stored", 1, true, {10, 20}, {30, 40}, {50, 60}, {70, 80}},
                      LayoutCase{"stored_but_missing", 1, false, {0, 0}, {0, 0}, {0, 0}, {0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

// A stored place far off the screen (a hand-edited or damaged preferences file) brings the button
// back to the edge it was beyond.
TEST(PlayerControls, StoredPlacesOffTheScreenAreKeptOnIt) {
  // The limit applies to the centre, which may go as far as half the canvas: 854 / 2 = 427 across
  // and 480 / 2 = 240 up. A button held at the edge is thus still half visible. 3e38 is close to
  // the largest float, so doubling it on the way would already overflow.
  struct Case {
    const char* name;
    Vec2 stored;
    Vec2 placed;  // its centre, from the middle of the 854 × 480 canvas
  };
  const Case cases[] = {
      {"far right and up", {3e38f, 3e38f}, {427, 240}},
      {"far left and down", {-3e38f, -3e38f}, {-427, -240}},
      {"just past the right edge", {500, 0}, {427, 0}},
      {"on the screen, half over its edge", {400, -200}, {400, -200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    // 1 selects the stored places; with 0 they would be passed over and the limit would not be
    // tested.
    eng::Prefs().SetInt("buttonDefault", 1);
    eng::Prefs().SetFloat("jumpPosX", c.stored.x);
    eng::Prefs().SetFloat("jumpPosY", c.stored.y);
    auto* o = level.world.CreateObject("Button");
    auto* rect = o->Add<eng::RectTransform>();
    o->Add<eng::Image>();
    o->Add<game::ButtonPosition>()->jumpButton = true;
    level.Frame();
    EXPECT_NEAR(rect->anchoredPosition.x, c.placed.x, 1e-3);
    EXPECT_NEAR(rect->anchoredPosition.y, c.placed.y, 1e-3);
  }
}

struct OpacityCase {
  const char* name;
  const char* stored;  // null: nothing stored
  float alpha;
};

class PlayerControlsOpacity : public ::testing::TestWithParam<OpacityCase> {};

// The slider is stored as text holding a percentage: "37.5" becomes 0.375. Text that is absent,
// empty or not wholly a number gives 0.6, and 150 is cut to 1. "37,5" must be refused as a whole,
// since reading up to the comma would give 0.37.
TEST_P(PlayerControlsOpacity, StoredSliderTextSetsTheAlpha) {
  const OpacityCase& c = GetParam();
  Level level;
  if (c.stored) eng::Prefs().SetString("sliderValue", c.stored);
  auto* o = level.world.CreateObject("Button");
  o->Add<eng::RectTransform>();
  auto* image = o->Add<eng::Image>();
  // The channels differ from each other, so writing the alpha into the wrong one, or replacing the
  // whole colour, is noticed.
  image->color = {0.25f, 0.5f, 0.75f, 1};
  o->Add<game::ButtonPosition>()->jumpButton = true;
  level.Frame();
  EXPECT_FLOAT_EQ(image->color.a, c.alpha);
  EXPECT_FLOAT_EQ(image->color.r, 0.25f) << "the colour itself is kept";
  EXPECT_FLOAT_EQ(image->color.b, 0.75f);
}

INSTANTIATE_TEST_SUITE_P(Values, PlayerControlsOpacity,
                         ::testing::Values(OpacityCase{"absent", nullptr, 0.6f},
                                           OpacityCase{"decimal", "37.5", 0.375f},
                                           OpacityCase{"empty", "", 0.6f},
                                           OpacityCase{"not_a_number", "abc", 0.6f},
                                           OpacityCase{"decimal_comma", "37,5", 0.6f},
                                           OpacityCase{"above_full", "150", 1.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
