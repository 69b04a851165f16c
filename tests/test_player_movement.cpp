// The player's movement as a player sees it: jump heights and speeds, stopping on ground and ice,
// speeds of walking, sprinting, skating and walking off, the death fall, and the run state a new
// player starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/Controls.h"
#include "game/core/RunState.h"
#include "game/world/Key.h"
#include "support/player_level.h"

namespace {

using eng::Key;
using game::Controls;
using game::PlayerController;
using player_test::kFrame;
using player_test::Level;

// One way of starting a jump and the numbers it must give. The two gravities are kept apart
// because the jump frame can still run under the old one while the next frame already uses
// another.
struct JumpCase {
  const char* name;
  bool movingBefore;     // walking right before the jump
  bool directionAtJump;  // right pressed in the jump frame itself
  float jumpSpeed;
  float gravityInJumpFrame;
  float gravityAfter;
  float apex;  // < 0: not checked
};

class PlayerMovementJump : public ::testing::TestWithParam<JumpCase> {};

// Stepping at 60 frames a second rises half a frame's worth less than the smooth curve: the apex
// of a jump at speed v under gravity g is v²/2g − v·dt/2.
constexpr float SteppedApex(float v, float g) {
  // With v = 2.8 and g = 11.2 the smooth curve gives 0.35 and the correction 0.0233, so the apex
  // is about 0.3267. With v = 4 and g = 11.428572 it is 0.7 - 0.0333, about 0.6667.
  return v * v / (2 * g) - v * kFrame / 2;
}

TEST_P(PlayerMovementJump, SpeedGravityAndApex) {
  const JumpCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frames(2);  // standing on the ground
  if (c.movingBefore) {
    level.Hold(Key::Right);
    level.Seconds(0.5f);
  }
  // In the "moving" case the key is already down. In "direction_in_jump_frame" it goes down here
  // for the first time, with no frame run between it and the jump press.
  if (c.directionAtJump) level.Hold(Key::Right);
  float start = level.Feet();
  level.Tap(Key::Space);
  // This reading already holds one frame of gravity: a standing jump shows 2.8 - 11.2/60, about
  // 2.613, which is why the check below adds the same term to the jump speed.
  float v1 = game::Run().velocity.y;
  level.Frame();
  float v2 = game::Run().velocity.y;
  float apex = level.Feet();
  // Sixty frames outlast both flights, since 2v/g is 0.5 s standing and 0.7 s moving. The feet
  // must therefore be back at the starting height when the loop ends.
  for (int i = 0; i < 60; ++i) {
    level.Frame();
    apex = std::max(apex, level.Feet());
  }
  EXPECT_NEAR(v1, c.jumpSpeed + c.gravityInJumpFrame * kFrame, 1e-4) << "jump speed";
  EXPECT_NEAR((v2 - v1) / kFrame, c.gravityAfter, 1e-3) << "gravity after the jump frame";
  // When the direction is first pressed in the jump frame, gravity changes during the flight.
  // SteppedApex assumes a single g, so that row passes -1 and skips this check.
  if (c.apex >= 0) {
    EXPECT_NEAR(apex - start, c.apex, 1e-3) << "apex height";
  }
  EXPECT_NEAR(level.Feet(), start, 1e-4) << "landed again";
  EXPECT_TRUE(level.collisions().below);
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, PlayerMovementJump,
    ::testing::Values(
        JumpCase{"standing", false, false, 2.8f, -11.2f, -11.2f, SteppedApex(2.8f, 11.2f)},
        JumpCase{"moving", true, true, 4.0f, -11.428572f, -11.428572f,
                 SteppedApex(4.0f, 11.428572f)},
        // The standing speed of the start of the frame, the moving gravity from the next one.
        JumpCase{"direction_in_jump_frame", false, true, 2.8f, -11.2f, -11.428572f, -1}),
    [](const auto& p) { return std::string(p.param.name); });

// Speed over stop time gives the braking rate: 5 on the ground (1/0.2 and 1.5/0.3) and 1.25 on ice
// (1/0.8 and 1.5/1.2). A change to one surface's braking therefore upsets both of its rows.
struct StopCase {
  const char* name;
  bool sprint;
  bool ice;
  float speed;
  float stopTime;
  float distance;
};

class PlayerMovementStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(PlayerMovementStop, LettingGoOfTheDirection) {
  const StopCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  if (c.ice) level.IceZone(-5, 20);
  level.Player({0, 0});
  level.Hold(Key::Right);
  if (c.sprint) level.Hold(Key::F);
  level.Seconds(1.5f);
  // Time and distance both depend on the speed at the moment of letting go, so the test ends here
  // if the player has not reached it.
  ASSERT_NEAR(game::Run().velocity.x, c.speed, 1e-4);
  level.Release(Key::Right);
  level.Release(Key::F);
  float from = level.X();
  // Holds the number of the last frame in which x changed, not a count of moving frames, so a late
  // twitch after standing still would raise it. A walk's 0.2 s comes to about 12.
  int moving = 0;
  // 150 frames are 2.5 s, about twice the longest expected stop of 1.2 s, so the slide has ended
  // before the final position is read.
  for (int i = 0; i < 150; ++i) {
    float before = level.X();
    level.Frame();
    if (level.X() != before) moving = i + 1;
  }
  EXPECT_NEAR(moving * kFrame, c.stopTime, 1.5f * kFrame) << "time to stand still";
  EXPECT_NEAR(level.X() - from, c.distance, 0.005f) << "distance slid";
  EXPECT_EQ(game::Run().velocity.x, 0);
}

// Distances from an independent step-by-step model of the same rules.
INSTANTIATE_TEST_SUITE_P(Stops, PlayerMovementStop,
                         ::testing::Values(StopCase{"walk", false, false, 1, 0.2f, 0.1037f},
                                           StopCase{"sprint", true, false, 1.5f, 0.3f, 0.2262f},
                                           StopCase{"ice_walk", false, true, 1, 0.8f, 0.3956f},
                                           StopCase{"ice_sprint", true, true, 1.5f, 1.2f, 0.8833f}),
                         [](const auto& p) { return std::string(p.param.name); });

struct SpeedCase {
  const char* name;
  Key key;  // held throughout (Key::None: none)
  Key key2;
  bool touchRight, touchLeft, touchSprint;
  bool skating, levelCleared;
  float speed;   // steady x speed
  int facing;    // sign of the scale x
  bool walking;  // the "walking" animator bool
};

class PlayerMovementSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(PlayerMovementSpeed, SteadySpeedAndFacing) {
  const SpeedCase& c = GetParam();
  Level level;
  level.Ground(-20, 20);
  level.Player({0, 0});
  // Set after the player is created, because creating one clears skating and levelCleared; set
  // earlier, these rows would test plain walking.
  game::Run().skating = c.skating;
  game::Run().levelCleared = c.levelCleared;
  game::Run().controls.dirRight = c.touchRight;
  game::Run().controls.dirLeft = c.touchLeft;
  game::Run().controls.sprinting = c.touchSprint;
  if (c.key != Key::None) level.Hold(c.key);
  if (c.key2 != Key::None) level.Hold(c.key2);
  // The first second lets the speed settle and is not measured. The next half second gives the
  // average: at speed 1.5 the player covers 0.75.
  level.Seconds(1);
  float from = level.X();
  level.Seconds(0.5f);
  EXPECT_NEAR((level.X() - from) / 0.5f, c.speed, 1e-3);
  EXPECT_EQ(level.playerObject().localScale().x, float(c.facing));
  auto* anim = level.playerObject().Get<eng::Animator>();
  EXPECT_EQ(anim->GetBool("walking"), c.walking);
  EXPECT_EQ(anim->GetBool("skating"), c.skating);
  EXPECT_EQ(anim->GetBool("slowSkating"), c.skating && c.speed < 1);
  // The animation doubles its speed for a sprint asked for by the player, not for fast movement as
  // such: a cleared level walks off at 1.5 with the animator at 1. Only the first key is compared
  // with F, so a sprinting row must put F there.
  EXPECT_EQ(anim->speed(), !c.skating && (c.key == Key::F || c.touchSprint) ? 2.0f : 1.0f);
}

constexpr Key N = Key::None;
// After the two keys the five bools are touch right, touch left, touch sprint, skating and level
// cleared, then speed, facing and walking. In "skating_slow_still_right" the left key slows the
// skater to 0.7 but the facing stays 1.
INSTANTIATE_TEST_SUITE_P(
    Speeds, PlayerMovementSpeed,
    ::testing::Values(
        SpeedCase{"walk_right", Key::Right, N, false, false, false, false, false, 1, 1, true},
        SpeedCase{"walk_left_with_a", Key::A, N, false, false, false, false, false, -1, -1, true},
        SpeedCase{"sprint_with_f", Key::F, Key::Right, false, false, false, false, false, 1.5f, 1,
                  true},
        SpeedCase{"touch_right", N, N, true, false, false, false, false, 1, 1, true},
        SpeedCase{"touch_left_and_sprint", N, N, false, true, true, false, false, -1.5f, -1, true},
        SpeedCase{"touch_direction_beats_keys", Key::Left, N, true, false, false, false, false, 1,
                  1, true},
        SpeedCase{"skating", N, N, false, false, false, true, false, 1, 1, true},
        SpeedCase{"skating_fast", Key::D, N, false, false, false, true, false, 1.5f, 1, true},
        SpeedCase{"skating_slow_still_right", Key::Left, N, false, false, false, true, false, 0.7f,
                  1, true},
        SpeedCase{"cleared_walks_off", N, N, false, false, false, false, true, 1.5f, 1, true},
        SpeedCase{"cleared_ignores_left_key", Key::Left, N, false, false, false, false, true, 1.5f,
                  1, true},
        SpeedCase{"cleared_ignores_touch_left", N, N, false, true, false, false, true, 1.5f, 1,
                  true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerMovement, ASprintJumpKeepsSprintSpeedUntilLanding) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Hold(Key::Right);
  level.Hold(Key::F);
  level.Seconds(1);
  level.Tap(Key::Space);
  // Right stays held, so losing the sprint key is the one change. The speed should then settle at
  // walking pace after landing, not at zero.
  level.Release(Key::F);
  level.Seconds(0.3f);
  // The speed check below means something only during the flight, so an early landing ends the
  // test.
  ASSERT_FALSE(level.collisions().below);
  EXPECT_NEAR(game::Run().velocity.x, 1.5f, 1e-3) << "in the air the sprint speed stays";
  level.Seconds(1);
  EXPECT_NEAR(game::Run().velocity.x, 1, 1e-3) << "walking speed once landed";
}

TEST(PlayerMovement, AJumpPressInTheAirIsDroppedNotKept) {
  Level level;
  level.Ground(-5, 5);
  level.Player({0, 0});
  level.Tap(Key::Space);
  level.Seconds(0.2f);
  game::Run().controls.jump = true;  // the touch button pressed high in the air
  level.Frame();
  // The flag is cleared although the player is airborne and cannot use it, so no stale press
  // remains to fire on landing.
  EXPECT_FALSE(game::Run().controls.jump) << "seen and consumed at once";
  level.Seconds(1);
  EXPECT_NEAR(level.Feet(), 0, 1e-4) << "no second jump on landing";
  EXPECT_FALSE(level.playerObject().Get<eng::Animator>()->GetBool("jumping"));
}

TEST(PlayerMovement, JumpingAnimatorBoolFollowsTheFlight) {
  Level level;
  level.Ground(-5, 5);
  level.Player({0, 0});
  auto* anim = level.playerObject().Get<eng::Animator>();
  level.Frames(2);
  game::Run().controls.jump = true;
  level.Frame();
  EXPECT_TRUE(anim->GetBool("jumping"));
  // A standing jump lasts about 0.5 s, so after a second the player is down and the bool must have
  // dropped.
  level.Seconds(1);
  EXPECT_FALSE(anim->GetBool("jumping"));
}

// The fall keeps a trace of how the player was moving: -22.4 is twice the standing jump's gravity,
// while -11.428572 equals the moving jump's.
struct DeathCase {
  const char* name;
  bool moving;
  float fallGravity;
};

class PlayerMovementDeath : public ::testing::TestWithParam<DeathCase> {};

TEST_P(PlayerMovementDeath, DeathJumpHopsHangsAndFalls) {
  const DeathCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  if (c.moving) level.Hold(Key::Right);
  level.Seconds(0.5f);
  // What every death does to the player before the fall.
  PlayerController* p = level.player;
  game::Run().isDead = true;
  game::Run().input.x = 0;
  game::Run().velocity.x = 0;
  // With the collider off and an empty collision mask the ground no longer stops the player, which
  // the last check relies on.
  level.playerObject().Get<eng::BoxCollider>()->setEnabled(false);
  level.playerObject().Get<game::Controller2D>()->collisionMask = {};
  p->StartSequence("DeathJump", p->DeathJump());

  float start = level.Feet();
  level.Seconds(0.2f);
  EXPECT_NEAR(level.Feet() - start, 0.3f, 0.03f) << "the death hop";
  float hang = level.Feet();
  // The height is compared at 0.2 s and 0.65 s after the start, so the hang has to span that whole
  // stretch.
  level.Seconds(0.45f);
  EXPECT_NEAR(level.Feet(), hang, 1e-5) << "hangs still";
  level.Seconds(0.1f);
  float v1 = game::Run().velocity.y;
  // Velocities one frame apart, divided by the frame time, give the gravity in force, whatever
  // speed the fall has reached.
  level.Frame();
  EXPECT_NEAR((game::Run().velocity.y - v1) / kFrame, c.fallGravity, 1e-2);
  level.Seconds(2);
  EXPECT_LT(level.Feet(), -5) << "falls through the level";
}

INSTANTIATE_TEST_SUITE_P(Deaths, PlayerMovementDeath,
                         ::testing::Values(DeathCase{"standing", false, -22.4f},
                                           DeathCase{"moving", true, -11.428572f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Pins the end of the sequence between 0.1 s and 0.25 s after its start, for a player placed on
// the ground.
TEST(PlayerMovement, TackleDelayEndsTheKnockBackAtTheNextFloorContact) {
  Level level;
  level.Ground(-5, 5);
  PlayerController* p = level.Player({0, 0});
  level.Frame();
  EXPECT_FALSE(p->IsSequenceRunning("TackleDelay"));
  p->StartSequence("TackleDelay", p->TackleDelay());
  level.Seconds(0.1f);
  EXPECT_TRUE(p->IsSequenceRunning("TackleDelay"));
  level.Seconds(0.15f);
  EXPECT_FALSE(p->IsSequenceRunning("TackleDelay"));
}

// Each value checked for a reset is first set to something else, so a field the new player fails
// to reset shows up. Score, lives and input are checked for the opposite: they must survive.
TEST(PlayerMovement, ANewPlayerStartsAFreshAttempt) {
  Level level;
  level.Ground(-5, 5);
  game::Run().isDead = true;
  game::Run().levelCleared = true;
  game::Run().skating = true;
  game::Run().eggplantActive = true;
  game::Run().decreaseVitality = false;
  game::Run().vitalityCount = 2;
  game::Run().score = 1234;
  game::Run().lifeCount = 3;
  game::Run().projectileNo = game::Weapon::Fireball;
  game::Run().input = {1, 0};
  game::Run().flags.protectPlayer = true;
  game::Run().flags.doublePoints = true;
  game::Run().flags.enableBonusStage = true;
  // No frame runs after this, so the checks see what creating the player does by itself. That is
  // also why input.x still reads 1 at the end.
  level.Player({0, 0});
  EXPECT_FALSE(game::Run().isDead);
  EXPECT_FALSE(game::Run().levelCleared);
  EXPECT_FALSE(game::Run().skating);
  EXPECT_FALSE(game::Run().eggplantActive);
  EXPECT_TRUE(game::Run().decreaseVitality);
  EXPECT_EQ(game::Run().vitalityCount, 11);
  EXPECT_FALSE(game::Run().flags.protectPlayer);
  EXPECT_FALSE(game::Run().flags.doublePoints);
  EXPECT_FALSE(game::Run().flags.enableBonusStage);
  EXPECT_EQ(game::Run().score, 1234) << "score and lives come from the save";
  EXPECT_EQ(game::Run().lifeCount, 3);
  EXPECT_EQ(game::Run().input.x, 1) << "the first frame overwrites the input";
}

}  // namespace
