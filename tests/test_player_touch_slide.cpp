// The touch buttons under a finger, from the outside: the level's touch controls template with the
// player, driven by the engine's touch events. A held button shows its pressed sprite; a finger
// that slides from one button onto another moves the press with it, and one that leaves every
// button lets go.
#include <map>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Ui.h"
#include "game/core/Controls.h"
#include "game/core/RunState.h"
#include "test_vitality_level.h"

namespace {

using eng::Vec2;
using game::Controls;
using game::PlayerController;
using vitality_test::Level;

// Button centres on the 854 × 480 canvas (y down) in the default layout, and a point beside them.
const std::map<std::string, Vec2> kAt = {{"Left", {60, 420}},  {"Right", {180, 420}},
                                         {"Jump", {674, 420}}, {"Shoot", {794, 420}},
                                         {"gap", {120, 420}},  // between left and right
                                         {"sky", {427, 100}}};
const char* const kButtons[] = {"Left", "Right", "Jump", "Shoot"};

class Touch {
 public:
  Touch() {
    level.Ground(-10, 30);
    level.Player({0, 0});
    controls = level.Spawn("hud/TouchControls", {0, 0});
    Step({});
  }
  // One frame with these touch events.
  struct Event {
    char kind;  // 'd' down, 'm' move, 'u' up
    int finger;
    const char* where;
  };
  void Step(std::vector<Event> events) {
    level.runtime.injectInput = [&events](eng::InputState& in) {
      for (const Event& e : events) {
        if (e.kind == 'u')
          in.PointerUp(e.finger);
        else if (e.kind == 'd')
          in.PointerDown(e.finger, kAt.at(e.where));
        else
          in.PointerMove(e.finger, kAt.at(e.where));
      }
    };
    level.runtime.Step();
    level.runtime.injectInput = nullptr;
  }
  eng::GameObject* Button(const char* name) {
    for (auto& child : controls->children())
      if (child->name() == name) return child;
    ADD_FAILURE() << "no touch button " << name;
    return nullptr;
  }
  bool Pressed(const char* name) { return Button(name)->Get<eng::Button>()->pressed(); }
  std::string Sprite(const char* name) {
    const eng::Sprite* s = Button(name)->Get<eng::Image>()->sprite;
    return s ? s->name : "<none>";
  }
  // "Left Jump": the buttons held, in the order of kButtons.
  std::string Held() {
    std::string held;
    for (const char* b : kButtons)
      if (Pressed(b)) held += held.empty() ? b : std::string(" ") + b;
    return held;
  }

  Level level;
  eng::GameObject* controls = nullptr;
};

TEST(PlayerTouchButtons, AHeldButtonShowsItsPressedSprite) {
  Touch t;
  for (const char* b : kButtons) {
    const std::string normal = t.Sprite(b);
    EXPECT_EQ(normal.find("_pressed"), std::string::npos) << b;
    t.Step({{'d', 1, b}});
    EXPECT_TRUE(t.Pressed(b)) << b;
    EXPECT_EQ(t.Sprite(b), normal + "_pressed") << b;
    t.Step({{'u', 1, b}});
    EXPECT_FALSE(t.Pressed(b)) << b;
    EXPECT_EQ(t.Sprite(b), normal) << b << " after the finger lifts";
  }
}

struct SlideCase {
  const char* name;
  std::vector<std::vector<Touch::Event>> frames;
  // after the last frame
  std::string held;
  bool left, right, sprinting;
  int jumps;  // jumps asked for over the whole run (game::Run().controls.jump seen set after a
              // frame)
};

class PlayerTouchSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(PlayerTouchSlide, TheFingerCarriesThePress) {
  const SlideCase& c = GetParam();
  Touch t;
  int jumps = 0;
  bool wasCanJump = game::Run().controls.canJump;
  for (const auto& frame : c.frames) {
    t.Step(frame);
    // A jump press takes canJump until the finger lets go of the button.
    if (wasCanJump && !game::Run().controls.canJump) ++jumps;
    wasCanJump = game::Run().controls.canJump;
  }
  EXPECT_EQ(t.Held(), c.held);
  EXPECT_EQ(game::Run().controls.dirLeft, c.left);
  EXPECT_EQ(game::Run().controls.dirRight, c.right);
  EXPECT_EQ(game::Run().controls.sprinting, c.sprinting);
  EXPECT_EQ(jumps, c.jumps);
  for (const char* b : kButtons)
    EXPECT_EQ(t.Sprite(b).ends_with("_pressed"), t.Pressed(b)) << b << "'s sprite";
}

INSTANTIATE_TEST_SUITE_P(
    Fingers, PlayerTouchSlide,
    ::testing::Values(
        SlideCase{"left_onto_right",
                  {{{'d', 1, "Left"}}, {{'m', 1, "Right"}}},
                  "Right",
                  false,
                  true,
                  false,
                  0},
        SlideCase{"right_onto_left",
                  {{{'d', 1, "Right"}}, {{'m', 1, "Left"}}},
                  "Left",
                  true,
                  false,
                  false,
                  0},
        // Through the gap between them: let go on the way, pressed again on arrival.
        SlideCase{"left_through_the_gap_to_right",
                  {{{'d', 1, "Left"}}, {{'m', 1, "gap"}}, {{'m', 1, "Right"}}},
                  "Right",
                  false,
                  true,
                  false,
                  0},
        SlideCase{"left_into_the_gap",
                  {{{'d', 1, "Left"}}, {{'m', 1, "gap"}}},
                  "",
                  false,
                  false,
                  false,
                  0},
        SlideCase{"right_onto_jump_jumps_once",
                  {{{'d', 1, "Right"}}, {{'m', 1, "Jump"}}, {{'m', 1, "Jump"}}},
                  "Jump",
                  false,
                  false,
                  false,
                  1},
        SlideCase{"jump_onto_shoot_and_back",
                  {{{'d', 1, "Jump"}}, {{'m', 1, "Shoot"}}, {{'m', 1, "Jump"}}},
                  "Jump",
                  false,
                  false,
                  true,
                  2},
        SlideCase{"down_beside_the_buttons_then_onto_right",
                  {{{'d', 1, "gap"}}, {{'m', 1, "Right"}}},
                  "Right",
                  false,
                  true,
                  false,
                  0},
        SlideCase{"off_every_button_into_the_sky",
                  {{{'d', 1, "Right"}}, {{'m', 1, "sky"}}},
                  "",
                  false,
                  false,
                  false,
                  0},
        SlideCase{"lifted_after_sliding_lets_go",
                  {{{'d', 1, "Left"}}, {{'m', 1, "Right"}}, {{'u', 1, "Right"}}},
                  "",
                  false,
                  false,
                  false,
                  0},
        // Two fingers: the right thumb holds right while the other slides from jump to shoot.
        SlideCase{"second_finger_slides_while_the_first_holds",
                  {{{'d', 1, "Right"}}, {{'d', 2, "Jump"}}, {{'m', 2, "Shoot"}}},
                  "Right Shoot",
                  false,
                  true,
                  true,
                  1},
        // A finger sliding onto a button another finger holds takes nothing from it.
        SlideCase{"onto_a_button_another_finger_holds",
                  {{{'d', 1, "Right"}}, {{'d', 2, "Left"}}, {{'m', 2, "Right"}}},
                  "Right",
                  false,
                  false,
                  false,
                  0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PlayerTouchButtons, AFingerDownOnAnotherKindOfButtonDoesNotSlideOntoTheTouchButtons) {
  Touch t;
  // A plain button (the pause button is one) in the sky above the pad.
  auto* plain = t.level.world().CreateObject("Plain", t.controls);
  auto* rt = plain->Add<eng::RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 140};  // canvas (427, 100)
  rt->sizeDelta = {80, 80};
  plain->Add<eng::Button>();
  t.Step({{'d', 1, "sky"}});
  ASSERT_TRUE(plain->Get<eng::Button>()->pressed());
  t.Step({{'m', 1, "Right"}});
  EXPECT_EQ(t.Held(), "");
  EXPECT_FALSE(game::Run().controls.dirRight);
  EXPECT_TRUE(plain->Get<eng::Button>()->pressed()) << "it keeps the finger until it lifts";
}

TEST(PlayerTouchButtons, SlidingOntoRightRunsThePlayerRight) {
  Touch t;
  t.Step({{'d', 1, "Left"}});
  for (int i = 0; i < 60; ++i)
    t.Step({});
  EXPECT_LT(game::Run().velocity.x, -0.9f);
  t.Step({{'m', 1, "Right"}});
  for (int i = 0; i < 60; ++i)
    t.Step({});
  EXPECT_GT(game::Run().velocity.x, 0.9f) << "the press moved with the finger";
}

}  // namespace
