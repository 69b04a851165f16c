// A gamepad driven for real: SDL's virtual joystick, opened through SDL_GameController exactly as
// a plugged-in pad is, feeds the headless game: the menu is walked with the d-pad and A, a pad
// button is remapped on the settings screen, and the hero plays with it.
#include <SDL2/SDL.h>

#include "engine/data/TiledLevelLoader.h"
#include "engine/input/SdlInputSource.h"
#include "game/core/Bindings.h"
#include "game/core/RunState.h"
#include "game/ui/RemapPage.h"
#include "game/ui/SettingsPages.h"
#include "test_flow_fixture.h"

namespace {

using game::Action;
using game::Bindings;

class SettingsGamepad : public flow_test::Game {
 protected:
  void SetUp() override {
    Game::SetUp();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    source = std::make_unique<eng::SdlInputSource>();
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_TRUE(joystick) << SDL_GetError();
    runtime.injectInput = [this](eng::InputState& in) { source->Pump(in); };
    Frames(1);  // the "added" event opens the pad
    ASSERT_EQ(source->ConnectedGamepads(), 1) << "the virtual pad is a game controller";
  }
  void TearDown() override {
    runtime.injectInput = nullptr;
    if (joystick) SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    source.reset();
    Game::TearDown();
  }
  void Button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
    SDL_JoystickUpdate();
    Frames(1);
  }
  void Tap(SDL_GameControllerButton b) {
    Button(b, true);
    Button(b, false);
  }
  void Stick(float x) {
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x * 32767));
    SDL_JoystickUpdate();
    Frames(1);
  }
  std::string Focus() {
    auto* ui = eng::UiSystem::Current();
    auto* o = ui && ui->focusVisible() ? ui->focused() : nullptr;
    return o ? o->name() + (o->parent() ? "@" + o->parent()->name() : "") : "<none>";
  }

  std::unique_ptr<eng::SdlInputSource> source;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(SettingsGamepad, MenuToSettingsToRemapToPlayWithThePadAlone) {
  Start("Entry");
  Seconds(3);
  Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(Focus(), "NewGame@Buttons");
  Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(Focus(), "Settings@Buttons");
  Tap(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(Scene(), "Settings");
  Frames(1);

  // The focus starts on the first tab; the controls tab is next to it.
  Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(Focus(), "LayoutTab@Tabs");
  Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  ASSERT_EQ(Focus(), "ControlsTab@Tabs");
  Tap(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(Find("Settings")->Get<game::SettingsPages>()->shownPage(), 1);

  // Down the gamepad column to jump's pad button, and bind Y.
  for (int i = 0; i < 8 && Focus() != "Pad@Jump"; ++i)
    Tap(Focus().find("Tab") != std::string::npos || Focus().find("@Left") != std::string::npos ||
                Focus().find("@Right") != std::string::npos
            ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
            : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  ASSERT_EQ(Focus(), "Pad@Jump");
  Tap(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(Find("Settings")->Get<game::RemapPage>()->capturing());
  Tap(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(Bindings::Get(Action::Jump, Bindings::kPadSlot), eng::Key::PadY);
  EXPECT_EQ(TextOf("Canvas/ControlsPage/Jump/Pad"), "Y");
  Tap(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(Scene(), "Entry") << "B leaves the settings";

  // Play: the stick walks, Y jumps, A no longer does.
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  runtime.assets().AddScene("PlayerTest",
                            std::string(TIDELARK_SOURCE_ASSETS) + "/levels/PlayerTest.tmj");
  Start("PlayerTest");
  Frames(1);
  auto* hero = runtime.world().FindWithTag("Player")->Get<game::Controller2D>();
  ASSERT_TRUE(hero);
  for (int i = 0; i < 120 && !hero->collisions.below; ++i)
    Frames(1);
  ASSERT_TRUE(hero->collisions.below) << "the hero lands";
  Tap(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(hero->collisions.below) << "A is not jump any more";
  Stick(1);
  EXPECT_EQ(game::Run().input.x, 1) << "the stick walks right";
  Button(SDL_CONTROLLER_BUTTON_Y, true);
  EXPECT_GT(game::Run().velocity.y, 0) << "Y jumps";
  Button(SDL_CONTROLLER_BUTTON_Y, false);
  Stick(0);
  EXPECT_EQ(game::Run().input.x, 0);
}

}  // namespace
