// The camera target: forward-only scrolling along the guide track, and the left view edge.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Atlas.h"
#include "engine/render/HeadlessRenderDevice.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/CameraTarget.h"
#include "game/core/RunState.h"
#include "support/player_level.h"

namespace {

using eng::Key;
using eng::Vec2;
using game::CameraTarget;
using game::PlayerController;
using player_test::Level;

// The track lies under the ground the player walks on, whose surface is y = 0. A target one unit
// above it starts at y = 0.5.
constexpr float kTrackTop = -0.5f;
constexpr float kTargetHeight = 1;  // above the track

// The player must exist before this is called, and the reference to it is set before the next
// frame runs, so the target's first update already has it.
CameraTarget* MakeTarget(Level& level, Vec2 at) {
  auto* o = level.world.CreateObject("CameraTarget");
  o->setPosition(at);
  auto* t = o->Add<CameraTarget>();
  t->player = eng::MakeRef(&level.playerObject());
  return t;
}

TEST(PlayerCamera, TheTargetFollowsForwardOnlyAndRidesTheTrack) {
  Level level;
  level.Ground(-10, 30);
  level.Track(-10, 30, kTrackTop);
  level.Player({0, 0});
  CameraTarget* target = MakeTarget(level, {0, kTrackTop + kTargetHeight});
  level.Frame();
  // Measured during the first frame: from y = 0.5 down to the track at -0.5 is 1. The target keeps
  // this height from then on.
  EXPECT_NEAR(target->startHitDistance(), kTargetHeight, 1e-4);

  float furthest = level.X(), lastTargetX = target->gameObject().position().x;
  // An ASSERT in a lambda leaves only the lambda. After a failure the remaining steps of the test
  // still run.
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      level.Frame();
      float x = target->gameObject().position().x;
      ASSERT_GE(x, lastTargetX) << "the target never moves back";
      ASSERT_NEAR(target->gameObject().position().y, kTrackTop + kTargetHeight, 1e-4)
          << "its height comes from the track, not the player's jumps";
      lastTargetX = x;
      furthest = std::max(furthest, level.X());
    }
  };
  level.Hold(Key::Right);
  step(60);
  level.Tap(Key::Space);
  step(60);
  level.Release(Key::Right);
  level.Hold(Key::Left);
  step(90);
  // Makes sure the player really turned back by a clear distance; otherwise a target that stayed
  // put would prove nothing.
  EXPECT_LT(level.X(), furthest - 0.5f) << "the player walked back";
  EXPECT_NEAR(lastTargetX, furthest, 0.02f) << "the target stayed at the furthest point";
  level.Release(Key::Left);
  level.Hold(Key::Right);
  // Long enough for the player to make up the lost ground and pass the furthest point again.
  step(240);
  EXPECT_NEAR(lastTargetX, level.X(), 0.02f) << "and follows again once the player is ahead";
}

// Each case has one reason for the target to stop while the player runs on: the track ends at x =
// 1 instead of 30, or the run is marked as dead.
struct FreezeCase {
  const char* name;
  bool gapInTrack;
  bool dead;
};

class PlayerCameraFreeze : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(PlayerCameraFreeze, NoTrackBelowOrADeadPlayerHoldsTheTarget) {
  const FreezeCase& c = GetParam();
  Level level;
  level.Ground(-10, 30);
  level.Track(-10, c.gapInTrack ? 1 : 30, kTrackTop);
  level.Player({0, 0});
  CameraTarget* target = MakeTarget(level, {0, kTrackTop + kTargetHeight});
  level.Hold(Key::Right);
  level.Seconds(0.5f);
  // Only the flag is set. The player still answers the held key, which is what separates the two
  // positions checked below.
  game::Run().isDead = c.dead;
  level.Seconds(2);
  float x = target->gameObject().position().x;
  EXPECT_LT(x, 1.2f) << "held where the track ends or where the player died";
  // The player is well past the place where the target was held, so the target did not stop merely
  // because the player did.
  EXPECT_GT(level.X(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerCameraFreeze,
                         ::testing::Values(FreezeCase{"gap_in_track", true, false},
                                           FreezeCase{"player_dead", false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerCamera, WithoutATrackOnStartTheTargetRidesTheTrackSurface) {
  Level level;
  level.Ground(-10, 30);
  level.Player({0, 0});
  CameraTarget* target = MakeTarget(level, {-1, 0.5f});
  level.Frame();
  // With no track under it in the first frame the kept height is 0. A track that appears later
  // therefore pulls the target down to its surface: -0.5 + 0.
  EXPECT_EQ(target->startHitDistance(), 0);
  level.Track(-10, 30, -0.5f);  // within reach of the target's ray
  level.Frame();
  EXPECT_NEAR(target->gameObject().position().y, -0.5f, 1e-4);
  // The target started at x = -1, behind the player, and has caught up.
  EXPECT_NEAR(target->gameObject().position().x, level.X(), 1e-4);
}

TEST(PlayerCamera, CameraColliderSitsAtTheLeftEdgeOfTheView) {
  // The render system outlives the level's world, which calls it until it is gone.
  eng::HeadlessRenderDevice device;
  eng::SpriteCatalogue sprites;
  eng::RenderSystem render(device, sprites, nullptr);
  Level level;
  level.world.AddSystem(&render);
  level.Ground(-10, 30);
  level.Track(-10, 30, kTrackTop);
  level.Player({0, 0});
  auto* cam = level.world.CreateObject("Main Camera");
  cam->setTag("MainCamera");
  cam->setPosition({4, 0.7f});
  cam->Add<eng::Camera>()->orthographicSize = 1.5f;
  auto* edge = level.world.CreateObject("CameraCollider");
  CameraTarget* target = MakeTarget(level, {0, kTrackTop + kTargetHeight});
  target->cameraCollider = eng::MakeRef(edge);
  level.Frame();
  // orthographicSize is half the height of the view, and the width follows from the 854 × 480
  // screen: 1.5 × 854 / 480 is about 2.669. With the camera at x = 4 the left edge is near 1.331.
  float halfWidth = 1.5f * 854.0f / 480.0f;
  EXPECT_NEAR(edge->position().x, 4 - halfWidth, 1e-4);
  EXPECT_NEAR(edge->position().y, 0.7f, 1e-4);
  level.world.Clear();  // before the render system goes
}

// The view keeps inside the level's area, along each axis at least as long as the view: the hero at
// the level's ends sees no backdrop past them.
TEST(PlayerCamera, TheViewStaysInsideTheLevelArea) {
  eng::HeadlessRenderDevice device;
  eng::SpriteCatalogue sprites;
  eng::RenderSystem render(device, sprites, nullptr);
  Level level;
  level.world.AddSystem(&render);
  const float halfWidth = 1.5f * 854.0f / 480.0f;
  // In the 40 × 6 area the view's centre can lie between about 2.669 and 37.331 across and between
  // 1.5 and 4.5 up. A target at y = 5.9 thus gives 4.5. The last area is 2 high, less than the
  // view's 3, so y is left alone and stays 5.
  struct Case {
    const char* name;
    eng::Rect area;
    Vec2 target;
    Vec2 view;  // where the camera ends up
  } cases[] = {
      {"inside", {{0, 0}, {40, 6}}, {20, 2}, {20, 2}},
      {"at the start", {{0, 0}, {40, 6}}, {0.5f, 2}, {halfWidth, 2}},
      {"past the end", {{0, 0}, {40, 6}}, {39.5f, 2}, {40 - halfWidth, 2}},
      {"below the bottom", {{0, 0}, {40, 6}}, {20, 0.2f}, {20, 1.5f}},
      {"above the top", {{0, 0}, {40, 6}}, {20, 5.9f}, {20, 4.5f}},
      {"an area lower than the view", {{0, 0}, {40, 2}}, {20, 5}, {20, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* target = level.world.CreateObject("Target");
    target->setPosition(c.target);
    auto* cam = level.world.CreateObject("Main Camera");
    cam->Add<eng::Camera>()->orthographicSize = 1.5f;
    auto* follow = cam->Add<eng::CameraFollow>();
    follow->target = eng::MakeRef(target);
    follow->keepViewInArea = true;
    follow->viewArea = c.area;
    level.Frame();
    EXPECT_NEAR(cam->position().x, c.view.x, 1e-4);
    EXPECT_NEAR(cam->position().y, c.view.y, 1e-4);
    // Both objects go before the next case makes its own, so one case's camera does not run beside
    // another's.
    level.world.Destroy(cam);
    level.world.Destroy(target);
    level.Frame();
  }
  level.world.Clear();
}

}  // namespace
