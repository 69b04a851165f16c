// The collision controller seen from outside: where a walking body ends up against walls, slopes
// and one-way platforms, and what it reports.
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/RunState.h"
#include "support/expected_log.h"
#include "support/player_level.h"

namespace {

using eng::Key;
using eng::Vec2;
using game::Vec3;
using player_test::kPlayerSize;
using player_test::kSkin;
using player_test::Level;

// The two cases mirror each other: the left wall starts at -1.1 and is 0.5 wide, so the face the
// player meets is at -0.6, against 0.6 on the right.
struct WallCase {
  const char* name;
  Key walk;
  float wallLeft;  // the wall's left edge; the player starts at x = 0
  float wallWidth;
};

class PlayerCollisionWall : public ::testing::TestWithParam<WallCase> {};

TEST_P(PlayerCollisionWall, StandingStillAgainstAWallKeepsTheRaysOneSkinAway) {
  const WallCase& c = GetParam();
  Level level;
  level.Ground(-5, 5);
  auto* wall = level.Wall(c.wallLeft, c.wallWidth);
  level.Player({0, 0});
  level.Hold(c.walk);
  level.Seconds(1.5f);
  level.Release(c.walk);
  level.Seconds(0.5f);  // stopped: horizontal steps are now shorter than the skin

  bool towardsRight = c.walk == Key::Right;
  eng::Rect box = level.playerObject().Get<eng::BoxCollider>()->bounds();
  eng::Rect w = wall->Get<eng::BoxCollider>()->bounds();
  // The gap is signed: negative means the box has sunk into the wall, positive that it stopped
  // short.
  float gap = towardsRight ? w.min.x - box.max.x : box.min.x - w.max.x;
  EXPECT_NEAR(gap, 0, 1e-4) << "the box rests against the wall, not in it or short of it";
  auto* controller = level.playerObject().Get<game::Controller2D>();
  // The rays start inside the box, one skin in from its side. When the box touches the wall, the
  // distance from ray origin to wall is therefore exactly the skin.
  float rayX = towardsRight ? controller->raycastOrigins.bottomRight.x
                            : controller->raycastOrigins.bottomLeft.x;
  EXPECT_NEAR(std::fabs((towardsRight ? w.min.x : w.max.x) - rayX), kSkin, 1e-4)
      << "ray origins stay one skin width from the wall";
  level.Frame();
  // Nothing is pressed any more, yet the wall is still reported, on the side the body faces. The
  // opposite flag must stay clear.
  EXPECT_EQ(level.collisions().right, towardsRight) << "standing still still feels the wall";
  EXPECT_EQ(level.collisions().left, !towardsRight);
  EXPECT_EQ(level.collisions().faceDir, towardsRight ? 1 : -1);
}

INSTANTIATE_TEST_SUITE_P(Walls, PlayerCollisionWall,
                         ::testing::Values(WallCase{"right", Key::Right, 0.6f, 0.5f},
                                           WallCase{"left", Key::Left, -1.1f, 0.5f}),
                         [](const auto& p) { return std::string(p.param.name); });

// The cases close in on the limit: 80 degrees is still climbed, 80.5 is not.
struct SlopeCase {
  const char* name;
  float degrees;
  bool climbs;
};

class PlayerCollisionSlope : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(PlayerCollisionSlope, WalksUpToTheClimbLimitAndNoSteeper) {
  const SlopeCase& c = GetParam();
  constexpr float kFoot = 0.5f, kHeight = 0.3f;
  Level level;
  level.Ground(-5, 10);
  level.Slope(kFoot, c.degrees, kHeight, 10);
  level.Player({0, 0});
  level.Hold(Key::Right);
  bool climbing = false, wall = false;
  // The flags describe a single frame and climbing ends at the top, so they are gathered over the
  // whole walk.
  for (int i = 0; i < 240; ++i) {
    level.Frame();
    climbing |= level.collisions().climbingSlope;
    wall |= level.collisions().right;
  }
  if (c.climbs) {
    EXPECT_NEAR(level.Feet(), kHeight, 1e-3) << "reached the top of the slope";
    // Past the upper corner of the slope, not just at the right height: for 45 degrees that corner
    // is at 0.5 + 0.3 = 0.8.
    EXPECT_GT(level.X(), kFoot + kHeight / std::tan(c.degrees * eng::kDeg2Rad));
    EXPECT_TRUE(climbing);
  } else {
    EXPECT_NEAR(level.Feet(), 0, 1e-4) << "a slope steeper than the limit is a wall";
    // The lowest ray, one skin above the ground, meets the face just past its foot.
    float face = kFoot + kSkin / std::tan(c.degrees * eng::kDeg2Rad);
    EXPECT_NEAR(level.X() + kPlayerSize.x / 2, face, 1e-4) << "stopped at its foot";
    EXPECT_TRUE(wall);
    EXPECT_FALSE(climbing);
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, PlayerCollisionSlope,
                         ::testing::Values(SlopeCase{"deg30", 30, true},
                                           SlopeCase{"deg45", 45, true},
                                           SlopeCase{"deg80", 80, true},
                                           SlopeCase{"deg80_5", 80.5f, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerCollision, ClimbingCoversTheHorizontalDistanceAlongTheSlope) {
  Level level;
  level.Ground(-5, 10);
  auto* c = level.Mover({0.3f, 0});
  // The small downward part of each step is needed: without a vertical step no vertical rays are
  // cast and the floor is not noticed.
  level.Slope(0.4f + kSkin, 30, 1);  // foot just ahead of the box
  for (int i = 0; i < 4; ++i)
    c->Move(Vec3{0.05f, -0.001f}, false);  // onto the slope
  ASSERT_TRUE(c->collisions.climbingSlope);
  Vec2 before = c->gameObject().position();
  // The length asked for is spent along the slope, not across: 0.1 at 30 degrees becomes about
  // 0.087 sideways and 0.05 up. Were it spent across, the body would climb faster than it walks.
  c->Move(Vec3{0.1f, -0.001f}, false);
  Vec2 step = c->gameObject().position() - before;
  EXPECT_NEAR(step.Length(), 0.1f, 1e-3) << "the step along the slope is as long as asked";
  EXPECT_NEAR(std::atan2(step.y, step.x) * eng::kRad2Deg, 30, 0.1);
  EXPECT_TRUE(c->collisions.below);
  EXPECT_TRUE(c->collisions.climbingSlope);
  EXPECT_NEAR(c->collisions.slopeAngle, 30, 1e-3);
}

// follows and climbs are both false when the slope is too steep to follow, and the body then
// simply falls for that move.
struct DescentCase {
  const char* name;
  float degrees;
  float direction;
  float maxDescendAngle;
  bool follows;
  bool climbs;  // moving against the fall of the slope is a climb
};

class PlayerCollisionDescent : public ::testing::TestWithParam<DescentCase> {};

TEST_P(PlayerCollisionDescent, FollowsADownSlopeOnlyWithinTheLimit) {
  const DescentCase& c = GetParam();
  constexpr float kFoot = 3, kHeight = 0.5f;
  Level level;
  level.Ground(-5, 10);
  // This slope comes down to the right and ends at its foot at x = 3. At 30 degrees it is about
  // 0.866 long on the ground, so its middle is near 2.567.
  level.Slope(kFoot, c.degrees, kHeight, 2, false);
  float run = kHeight / std::tan(c.degrees * eng::kDeg2Rad);
  // The box's bottom-left corner just above the middle of the slope.
  float left = kFoot - run / 2;
  // The feet start a thousandth above the surface at half the slope's height. The move is thus
  // decided by the slope itself, not by its top or the ground at its foot.
  auto* m = level.Mover({left + kPlayerSize.x / 2, kHeight / 2 + 0.001f});
  // Set for each case, because 76 degrees is tried under both limits: it falls with 75 and is
  // followed with 80.
  m->maxDescendAngle = c.maxDescendAngle;
  m->Move(Vec3{0.05f * c.direction, -0.001f}, false);
  EXPECT_EQ(m->collisions.descendingSlope, c.follows);
  EXPECT_EQ(m->collisions.climbingSlope, c.climbs);
  // Following the slope down and climbing it both count as standing on a floor.
  EXPECT_EQ(m->collisions.below, c.follows || c.climbs) << "a plain fall has no floor this move";
  if (c.follows) {
    EXPECT_NEAR(m->collisions.slopeAngle, c.degrees, 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, PlayerCollisionDescent,
    ::testing::Values(DescentCase{"gentle", 30, 1, 75, true, false},
                      DescentCase{"at_limit", 75, 1, 75, true, false},
                      DescentCase{"too_steep_falls", 76, 1, 75, false, false},
                      DescentCase{"steep_with_higher_limit", 76, 1, 80, true, false},
                      DescentCase{"slope_rises_ahead", 30, -1, 75, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The feet decide which side of the platform the body is on. At 0.45 they are below the top at
// 0.5, so the body falls through to the ground although most of it is higher.
struct OneWayCase {
  const char* name;
  float startFeet;
  bool jump;
  float expectedFeet;
};

class PlayerCollisionOneWay : public ::testing::TestWithParam<OneWayCase> {};

TEST_P(PlayerCollisionOneWay, PlatformsAreEnteredFromBelowAndSolidFromAbove) {
  const OneWayCase& c = GetParam();
  constexpr float kTop = 0.5f;
  Level level;
  level.Ground(-5, 10);
  level.Platform(-1, 4, kTop);
  level.Player({0, c.startFeet});
  bool bumpedHead = false;
  // The run-up matters, as the jump has to carry the feet above 0.5 before they can land there.
  if (c.jump) {
    level.Hold(Key::Right);
    level.Seconds(0.3f);
    level.Tap(Key::Space);  // a moving jump rises about 0.67, above the platform's top
    level.Release(Key::Right);
  }
  for (int i = 0; i < 120; ++i) {
    level.Frame();
    // Gathered in each frame, since a bump on the way up would be gone again by the time the
    // player has landed.
    bumpedHead |= level.collisions().above;
  }
  EXPECT_NEAR(level.Feet(), c.expectedFeet, 1e-4);
  EXPECT_TRUE(level.collisions().below);
  EXPECT_FALSE(bumpedHead) << "a one-way platform is no ceiling";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerCollisionOneWay,
                         ::testing::Values(OneWayCase{"jump_up_through_and_land", 0, true, 0.5f},
                                           OneWayCase{"land_from_above", 1.2f, false, 0.5f},
                                           OneWayCase{"inside_falls_through", 0.45f, false, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerCollision, RayCountsBelowTwoAreRaised) {
  test_support::ExpectedLog expectedLog(
      {"horizontalRayCount 0: out of range", "verticalRayCount 0: out of range",
       "horizontalRayCount 1: out of range", "verticalRayCount 1: out of range"});
  Level level;
  level.Ground(-5, 5);
  for (int rays : {0, 1}) {
    auto* m = level.Mover({0, 0}, kPlayerSize, rays);
    // Two is the smallest count with a gap between rays. The spacing is then the whole side less
    // one skin at each end.
    EXPECT_EQ(m->horizontalRayCount, 2);
    EXPECT_EQ(m->verticalRayCount, 2);
    EXPECT_NEAR(m->horizontalRaySpacing, kPlayerSize.y - 2 * kSkin, 1e-5);
    EXPECT_NEAR(m->verticalRaySpacing, kPlayerSize.x - 2 * kSkin, 1e-5);
    level.world.Destroy(&m->gameObject());
    level.Frame();
  }
}

// The last argument of Move says that a platform carries the body. It stands in for the vertical
// rays, which are cast only when the step has a vertical part.
TEST(PlayerCollision, NoVerticalStepMeansNoFloorUnlessCarriedByAPlatform) {
  Level level;
  level.Ground(-5, 5);
  auto* m = level.Mover({0, 0});
  m->Move(Vec3{0.01f, 0}, false);
  EXPECT_FALSE(m->collisions.below) << "no vertical rays without a vertical step";
  m->Move(Vec3{0.01f, 0}, true);
  EXPECT_TRUE(m->collisions.below) << "a platform carrying the body counts as floor";
  m->Move(Vec3{0.01f, -0.001f}, false);
  EXPECT_TRUE(m->collisions.below);
  // The object's position is the centre of the box, so half the height is taken off to get the
  // feet.
  EXPECT_NEAR(m->gameObject().position().y - kPlayerSize.y / 2, 0, 1e-5) << "rests on the ground";
}

TEST(PlayerCollision, ABodyOverlappingAWallCanMoveOutSideways) {
  Level level;
  level.Ground(-5, 5);
  level.Wall(0, 1);                   // x 0 .. 1
  auto* m = level.Mover({0.05f, 0});  // half inside the wall's left edge
  Vec2 before = m->gameObject().position();
  // The ray origins are inside the wall, where they report no hit, so the full 0.2 is travelled
  // and the centre ends at -0.15.
  m->Move(Vec3{-0.2f, 0}, false);
  EXPECT_NEAR(m->gameObject().position().x - before.x, -0.2f, 1e-5)
      << "rays from inside never block";
  EXPECT_FALSE(m->collisions.left);
  // Now the rays start outside the wall. The step is cut short where the right side of the box
  // reaches x = 0.
  m->Move(Vec3{0.1f, 0}, false);
  EXPECT_TRUE(m->collisions.right) << "from outside the wall blocks again";
  EXPECT_NEAR(m->gameObject().position().x + kPlayerSize.x / 2, 0, 1e-5);
}

TEST(PlayerCollision, AFallCarriedIntoANewLevelStopsOnTheGround) {
  Level level;
  level.Ground(-5, 5);
  // Set before the player is created, so the fall speed is already there in its first frame. At 8
  // units a second the 0.05 down to the ground takes 1/160 s.
  game::Run().velocity = {0, -8};  // still falling from the last level
  level.Player({0, 0.05f});
  level.Frame();
  EXPECT_NEAR(level.Feet(), 0, 1e-4) << "the first step is resolved against the ground";
  EXPECT_TRUE(level.collisions().below);
  level.Frame();
  // What is left is one frame of gravity starting from zero. Had the contact not cleared the
  // speed, it would still be beyond -8.
  EXPECT_NEAR(game::Run().velocity.y, -11.2f * player_test::kFrame, 1e-4)
      << "then the ground contact zeroes the fall speed";
}

}  // namespace
