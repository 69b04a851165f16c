// Moving platforms from the outside: their paths (back and forth, cyclic, waits, easing), paths
// that cannot be travelled, riders carried up, down and sideways, one-way platforms, the touch
// start, the bonus platform, and a creator's stream of platforms.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "game/core/RunState.h"
#include "game/world/MovingPlatform.h"
#include "support/expected_log.h"
#include "test_vitality_level.h"

namespace {

using eng::Vec2;
using game::MovingPlatform;
using game::PlayerController;
using game::Vec3;
using vitality_test::kFrame;
using vitality_test::Level;

// A platform 0.6 wide and 0.075 thick centred on its position, set up before its first frame.
constexpr float kTop = 0.0375f;  // its top above its position
// Every platform test starts here, with waits and easing at zero so that a test adds just what it
// examines. Waypoints are offsets from the spawn point. No frame has run on return, so callers can
// still change fields such as cyclic or waitTime before the platform first moves.
MovingPlatform* Platform(Level& level, Vec2 at, std::vector<Vec3> waypoints, float speed) {
  auto* o = level.Spawn("world/MovingPlatform", at);
  auto* p = o->Get<MovingPlatform>();
  p->localWaypoints = std::move(waypoints);
  p->speed = speed;
  p->waitTime = 0;
  p->easeAmount = 0;
  return p;
}

// The bottom edge of the player's box.
float Feet(Level& level) {
  return level.playerObject().position().y - vitality_test::kPlayerSize.y / 2;
}

Vec2 At(const MovingPlatform* p) {
  return p->gameObject().position();
}

// Samples are offsets from the start at (2, 1) and must be in rising time order, since each case
// runs on from one sample to the next in the same level.
TEST(WorldPlatformPath, BackAndForthCyclicWaitsAndEasing) {
  struct Sample {
    float t;  // seconds after the platform's first frame
    float x, y;
  };
  struct Case {
    const char* name;
    // In the cyclic case the way back is the diagonal from (1, 1) to (0, 0), √2 long. At 2.5 s the
    // platform is 0.5 along it, so both axes have dropped by 0.5/√2. A round takes 2 + √2 = 3.41
    // s, which puts it at x = 4 - 3.41 = 2 - √2 at 4 s.
    std::vector<Vec3> waypoints;
    bool cyclic;
    // A wait of 0.5 counts from reaching a waypoint, not from the start: arrival at 1 s, off again
    // at 1.5 s, back at 2.5 s, off again at 3 s, so x is 0.25 at 3.25 s. The samples for easing 1
    // fit x²/(x² + (1-x)²): 0.25 gives 0.0625/0.625 = 0.1.
    float wait, ease;
    std::vector<Sample> samples;
  };
  // Speed 1: a segment of 1 takes 1 s.
  const Case cases[] = {
      {"back and forth",
       {{0, 0}, {1, 0}},
       false,
       0,
       0,
       {{0.5f, 0.5f, 0}, {1, 1, 0}, {1.5f, 0.5f, 0}, {2, 0, 0}, {2.25f, 0.25f, 0}}},
      {"back and forth over three points",
       {{0, 0}, {1, 0}, {1, 1}},
       false,
       0,
       0,
       {{1.5f, 1, 0.5f}, {2.5f, 1, 0.5f}, {3.5f, 0.5f, 0}, {4.5f, 0.5f, 0}}},
      {"cyclic",
       {{0, 0}, {1, 0}, {1, 1}},
       true,
       0,
       0,
       {{1.5f, 1, 0.5f},
        {2.5f, 1 - 0.5f / std::sqrt(2.0f), 1 - 0.5f / std::sqrt(2.0f)},
        {4, 2 - std::sqrt(2.0f), 0}}},
      {"waits at every waypoint",
       {{0, 0}, {1, 0}},
       false,
       0.5f,
       0,
       {{1.25f, 1, 0}, {1.5f, 1, 0}, {2, 0.5f, 0}, {2.75f, 0, 0}, {3.25f, 0.25f, 0}}},
      {"easing 1",
       {{0, 0}, {1, 0}},
       false,
       0,
       1,
       {{0.25f, 0.1f, 0}, {0.5f, 0.5f, 0}, {0.75f, 0.9f, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    auto* p = Platform(level, {2, 1}, c.waypoints, 1);
    p->cyclic = c.cyclic;
    p->waitTime = c.wait;
    p->easeAmount = c.ease;
    level.Frame();  // its first frame, in which it moves already
    // The frame just run counts as elapsed time; starting at 0 would run every sample one frame
    // late.
    float t = kFrame;
    for (const Sample& s : c.samples) {
      // Runs just the frames between two samples. Rounding matters because the float quotient can
      // land slightly under a whole number, and a plain cast would then drop a frame.
      level.Frames(int(std::lround((s.t - t) / kFrame)));
      t = s.t;
      // Each waypoint reached costs up to a frame: the last step of a segment stops on it.
      const float tolerance = 0.002f + s.t / 60;
      EXPECT_NEAR(At(p).x, 2 + s.x, tolerance) << "at " << s.t << " s";
      EXPECT_NEAR(At(p).y, 1 + s.y, tolerance) << "at " << s.t << " s";
    }
  }
}

// The rider stands on a platform two units above the ground, so anything that lets go of it during
// the wait shows up as a change of height.
TEST(WorldPlatformPath, AWaitMovesNeitherThePlatformNorItsRider) {
  Level level;
  level.Ground(-5, 20, -2);
  auto* p = Platform(level, {2, 0}, {{0, 0}, {1, 0}}, 1);
  p->waitTime = 1;
  level.Player({2, 0.1f});
  // The platform needs about 60 frames for its one unit and then waits another 60. Frames 71 to
  // 90, watched below, therefore lie well inside the wait.
  level.Frames(70);  // at the far end, waiting
  const Vec2 platform = At(p);
  const Vec2 rider = level.playerObject().position();
  for (int i = 0; i < 20; ++i) {
    level.Frame();
    EXPECT_EQ(p->lastMove().x, 0) << "frame " << i;
    EXPECT_EQ(p->lastMove().y, 0) << "frame " << i;
  }
  EXPECT_EQ(At(p), platform);
  EXPECT_NEAR(level.playerObject().position().x, rider.x, 1e-5);
  EXPECT_NEAR(level.playerObject().position().y, rider.y, 1e-5);
}

TEST(WorldPlatformPath, PathsThatCannotBeTravelledStandStill) {
  // Every case sets easeAmount to -3 and the first has no waypoints, which is where the two
  // messages come from. It is declared outside the loop to stay in scope for all cases.
  test_support::ExpectedLog expectedLog(
      {"MovingPlatform.easeAmount -3: out of range", "MovingPlatform has no waypoints"});
  struct Case {
    const char* name;
    std::vector<Vec3> waypoints;
    float speed;
    float timeScale;
  };
  const Case cases[] = {
      {"no waypoint", {}, 1, 1},
      {"one waypoint", {{1, 0}}, 1, 1},
      {"the same waypoint twice", {{0, 0}, {0, 0}}, 1, 1},
      {"speed 0", {{0, 0}, {1, 0}}, 0, 1},
      {"negative speed", {{0, 0}, {1, 0}}, -1, 1},
      {"paused", {{0, 0}, {1, 0}}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    auto* p = Platform(level, {2, 1}, c.waypoints, c.speed);
    // Three seconds hold many waits of 0.2 s, so a path without length is also tried again and
    // again after its wait has run out.
    p->waitTime = 0.2f;
    p->easeAmount = -3;  // a curve that would divide infinities
    eng::Time::setTimeScale(c.timeScale);
    level.Seconds(3);
    // The time scale is shared by all levels, so it goes back to 1 before the next case; otherwise
    // "paused" would stop whatever runs after it.
    eng::Time::setTimeScale(1);
    // Checked separately so that a NaN or infinite position is reported as such, and not just as a
    // position that differs from the start.
    EXPECT_TRUE(std::isfinite(At(p).x) && std::isfinite(At(p).y));
    EXPECT_EQ(At(p), (Vec2{2, 1}));
  }
}

// A rider stands still on a platform: each frame it moves by exactly the platform's move.
TEST(WorldPlatformRider, CarriedUpDownAndSideways) {
  struct Case {
    const char* name;
    Vec3 to;
  };
  // Each path is 1 long, the slanted one too (0.8² + 0.6² = 1), and takes 2 s at speed 0.5. The
  // 100 frames of a case end after about 1.7 s, before the platform turns round.
  for (const Case& c : {Case{"up", {0, 1}}, Case{"down", {0, -1}}, Case{"right", {1, 0}},
                        Case{"left", {-1, 0}}, Case{"up and right", {0.8f, 0.6f}}}) {
    SCOPED_TRACE(c.name);
    Level level;
    level.Ground(-5, 20, -3);
    auto* p = Platform(level, {2, 0}, {{0, 0}, c.to}, 0.5f);
    level.Player({2, 0.1f});
    // Gives the player time to drop the short way onto the platform. The check after it makes sure
    // that the comparison starts with a rider in contact.
    level.Frames(10);
    ASSERT_TRUE(level.playerObject().Get<game::Controller2D>()->collisions.below);
    for (int i = 0; i < 90; ++i) {
      const Vec2 platform = At(p);
      const Vec2 rider = level.playerObject().position();
      level.Frame();
      const Vec2 moved = At(p) - platform;
      const Vec2 carried = level.playerObject().position() - rider;
      // At speed 0.5 a frame moves the platform about 0.0083. Without this check a platform and
      // rider that both stood still would pass the comparisons below.
      ASSERT_GT(moved.Length(), 0.005f) << "frame " << i;
      EXPECT_NEAR(carried.x, moved.x, 1e-4) << "frame " << i;
      EXPECT_NEAR(carried.y, moved.y, 1e-4) << "frame " << i;
    }
    // Positions are box centres, so the rider's lies half its height, 0.2, above the platform's
    // top. Small errors per frame that add up over the ride would show here.
    EXPECT_NEAR(level.playerObject().position().y - At(p).y, kTop + 0.2f, 0.01f)
        << "standing on the top all the way";
  }
}

TEST(WorldPlatformOneWay, LiftsOnlyARiderWhoseFeetAreAboveItsTop) {
  struct Case {
    const char* name;
    bool oneWay;
    bool lifted;
  };
  for (const Case& c : {Case{"one-way", true, false}, Case{"solid", false, true}}) {
    SCOPED_TRACE(c.name);
    Level level;
    level.Ground(-5, 20);
    // Rising through the standing player's legs: its top starts just above the feet.
    auto* p = Platform(level, {2, 0}, {{0, 0}, {0, 1.5f}}, 0.5f);
    p->oneWayPlatform = c.oneWay;
    p->gameObject().setTag("Platform");
    level.Player({2, 0});
    // In half a second the platform rises 0.25, taking its top from 0.0375 to about 0.29. A lifted
    // player is then far above the 0.05 asked for below, and one left on the ground is at about 0.
    level.Seconds(0.5f);
    EXPECT_EQ(Feet(level) > 0.05f, c.lifted);
  }
  // From below, then landing on it from above: carried up.
  Level level;
  level.Ground(-5, 20);
  auto* p = Platform(level, {2, 0.1f}, {{0, 0}, {0, 1}}, 0.1f);
  p->oneWayPlatform = true;
  p->gameObject().setTag("Platform");
  level.Player({2, 0});
  level.Frames(2);
  // Space is held for a single frame, which starts the jump through the platform from below.
  level.Hold(eng::Key::Space);
  level.Frame();
  level.Release(eng::Key::Space);
  // Waits for a landing: contact below counts just while the player is falling, so contact on the
  // way up does not end the loop. The limit of 90 frames turns a jump that never lands into a
  // failed check instead of an endless test.
  for (int i = 0; i < 90 && !(game::Run().velocity.y < 0 &&
                              level.playerObject().Get<game::Controller2D>()->collisions.below);
       ++i)
    level.Frame();
  level.Seconds(1);
  EXPECT_NEAR(Feet(level), At(p).y + kTop, 0.02f) << "jumped up through it, now riding on it";
  // The top starts at 0.1375 and rises 0.1 a second, so feet above 0.25 need more than 1.1 s of
  // travel. Standing on the platform at its starting height would not be enough.
  EXPECT_GT(Feet(level), 0.25f) << "higher than it started";
}

TEST(WorldPlatformTouch, StartsWhenThePlayerCrossesItsTopEdge) {
  Level level;
  level.Ground(-5, 20);
  auto* p = Platform(level, {2, 0.3f}, {{0, 0}, {2, 0}}, 1);
  p->onTouchMovement = true;
  // Standing right beside it, outside its top line: nothing.
  level.Player({1.55f, 0});
  // The platform spans x 1.7 to 2.3, so the player's centre at 1.55 is left of its edge. A second
  // is ample for a platform of speed 1 to show that it has started.
  level.Seconds(1);
  EXPECT_FALSE(p->canMove);
  EXPECT_EQ(At(p), (Vec2{2, 0.3f}));
  // Up and onto it.
  level.playerObject().setPosition({2, 0.8f});
  // The time covers the drop onto the platform and the ride after it. Passing x 2.5 takes at least
  // half a second of travel at speed 1.
  level.Seconds(1.2f);
  EXPECT_TRUE(p->canMove);
  EXPECT_GT(At(p).x, 2.5f);
  EXPECT_NEAR(level.playerObject().position().x - At(p).x, 0, 0.05f) << "carried along";
}

TEST(WorldPlatformBonus, GoesTheMomentTheKeyIsTakenEvenUnderThePlayer) {
  Level level;
  level.Ground(-5, 20, -2);
  auto* p = Platform(level, {2, 0}, {{0, 0}, {1, 0}}, 0.5f);
  p->bonusPlatform = true;
  level.Player({2, 0.1f});
  level.Seconds(0.5f);
  // The pointer p dangles once the platform is destroyed, so its survival is read through a
  // reference that turns false when the object goes.
  auto ref = eng::MakeRef(&p->gameObject());
  ASSERT_TRUE(level.playerObject().Get<game::Controller2D>()->collisions.below);
  game::Run().flags.enableBonusStage = true;
  level.Frame();
  EXPECT_FALSE(ref) << "gone at the end of that frame";
  // The ground lies at -2, so after the platform has gone the player has room to fall well below
  // its old top at 0.0375.
  level.Seconds(0.3f);
  EXPECT_LT(Feet(level), 0) << "the player falls";
}

TEST(WorldPlatformCrumbling, GoesItsTimeAfterItsFirstMovingFrameAskedOnce) {
  Level level;
  level.Ground(-5, 20, -2);
  auto* p = Platform(level, {2, 0}, {{0, 0}, {1, 0}}, 0.5f);
  p->destroyable = true;
  p->destroyTime = 1;
  auto ref = eng::MakeRef(&p->gameObject());
  // Taken before the first frame as a baseline, so requests that other objects of the level may
  // have pending do not disturb the count.
  const std::size_t before = level.world().pendingTimedDestroys();
  level.Seconds(0.5f);
  // Thirty frames have passed. A request made anew in each moving frame would have added thirty
  // here, not one.
  EXPECT_EQ(level.world().pendingTimedDestroys(), before + 1) << "one request, not one a frame";
  // The checks bracket the destroy time of 1 s: still there after 0.95 s, gone after 1.05 s.
  level.Seconds(0.45f);
  EXPECT_TRUE(ref);
  level.Seconds(0.1f);
  EXPECT_FALSE(ref) << "gone a second after it started";
}

TEST(WorldPlatformCreator, KeepsAboutThreePlatformsAlive) {
  Level level;
  auto* creator = level.Spawn("world/PlatformCreator", {2, -1});
  level.Frame();
  int most = 0;
  std::vector<int> counts;
  for (int second = 1; second <= 20; ++second) {
    for (int i = 0; i < 60; ++i) {
      level.Frame();
      // The maximum is taken after every frame, because an overlap of a new platform with the
      // oldest can be shorter than the one-second samples in counts.
      most = std::max(most, creator->childCount());
    }
    counts.push_back(creator->childCount());
  }
  // The first six seconds are left out of the exact count, as the stream is still filling up. From
  // second 7 on, three must be alive at every full second.
  EXPECT_LE(most, 4) << "a new one may appear in the frame before the oldest goes";
  for (int second = 7; second <= 20; ++second)
    EXPECT_EQ(counts[second - 1], 3) << "after " << second << " s";
  // Each rises from the creator on its own path.
  auto* first = creator->GetChild(0);
  EXPECT_GT(first->position().y, -1);
  EXPECT_NEAR(first->position().x, 2, 1e-4);
}

// The platform's shove meets solid ground: the hero slips out at an edge or is crushed, and is
// never carried into the ground nor left inside the platform.
TEST(WorldPlatformSqueeze, AgainstGroundTheHeroSlipsOutOrIsCrushed) {
  // The numbers rest on a hero 0.3 wide and 0.4 high and a platform 0.6 wide. At x 1.65 the hero
  // reaches to 1.8, just 0.1 under the platform's left edge at 1.7, so it can slip out to 1.55. In
  // the centre it has 0.45 to go and is crushed. Stopping at y 0.5 leaves the platform's underside
  // at 0.4625, above the head at 0.4.
  enum class End { Untouched, SlipsOut, Crushed, Shoved, ShovedUpTheSlope };
  struct Case {
    const char* name;
    Vec2 platform;
    Vec3 to;
    float heroX, heroFeet;
    bool wall, ceiling, slope;
    End end;
  };
  const Case cases[] = {
      {"coming down on the head", {2, 1}, {0, -0.9f}, 2, 0, false, false, false, End::Crushed},
      {"coming down into the ground", {2, 1}, {0, -1.5f}, 2, 0, false, false, false, End::Crushed},
      {"coming down on the head's edge",
       {2, 1},
       {0, -0.9f},
       1.65f,
       0,
       false,
       false,
       false,
       End::SlipsOut},
      {"the edge against a wall", {2, 1}, {0, -0.9f}, 1.65f, 0, true, false, false, End::Crushed},
      {"stopping above the head", {2, 1}, {0, -0.5f}, 2, 0, false, false, false, End::Untouched},
      {"lifting into a ceiling", {2, 0.2f}, {0, 1.5f}, 2, 0.25f, false, true, false, End::Crushed},
      {"sideways into a wall", {2, 0.1f}, {1.2f, 0}, 2.6f, 0, true, false, false, End::Crushed},
      {"sideways in the open", {2, 0.1f}, {1.2f, 0}, 2.6f, 0, false, false, false, End::Shoved},
      {"sideways onto a slope",
       {2, 0.1f},
       {1.2f, 0},
       2.6f,
       0,
       false,
       false,
       true,
       End::ShovedUpTheSlope},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    level.Ground(-5, 20, 0);
    // A wall left of the edge case's hero, or right of the sideways one's.
    if (c.wall && c.to.x == 0) level.Box("Wall", {1.2f, 1}, {0.6f, 2}, "Ground");
    // Its left face is at x 2.9. The platform's right edge wants to reach 3.5, so the hero runs
    // out of room on the way. The wall of the other case ends at 1.5, exactly at the hero's left
    // side.
    if (c.wall && c.to.x != 0) level.Box("Wall", {3.2f, 1}, {0.6f, 2}, "Ground");
    if (c.ceiling) level.Box("Ceiling", {2, 1.5f}, {3, 1}, "Ground");
    if (c.slope) {
      // Rising at 45 degrees from x 2.75 to a plateau 0.5 up.
      auto* slope = level.world().CreateObject("Slope");
      slope->setLayer(level.Layer("Ground"));
      slope->setTag("Ground");
      auto poly = std::make_shared<eng::PolygonCollider>();
      poly->points = {{2.75f, 0}, {6, 0}, {6, 0.5f}, {3.25f, 0.5f}};
      slope->AttachComponent(poly, "PolygonCollider");
    }
    auto* p = Platform(level, c.platform, {{0, 0}, c.to}, 0.5f);
    level.Player({c.heroX, c.heroFeet});
    const auto* heroBox = level.playerObject().Get<eng::BoxCollider>();
    const auto* platformBox = p->gameObject().Get<eng::BoxCollider>();
    float lowestFeet = Feet(level);
    // Four seconds cover the longest way, 1.5 at speed 0.5, and part of the way back, where a hero
    // could be caught again. Death ends the loop because nothing after it is of interest.
    for (int i = 0; i < 240 && !game::Run().isDead; ++i) {
      level.Frame();
      lowestFeet = std::min(lowestFeet, Feet(level));
      const eng::Rect hero = heroBox->bounds(), platform = platformBox->bounds();
      // Two boxes intersect just when the overlaps on both axes are positive; a negative value is
      // the distance between them.
      const float overlapX =
          std::min(hero.max.x, platform.max.x) - std::max(hero.min.x, platform.min.x);
      const float overlapY =
          std::min(hero.max.y, platform.max.y) - std::max(hero.min.y, platform.min.y);
      // Up to a skin's width at a corner is what the rays, a skin inside each box, cannot see.
      const bool inside = !game::Run().isDead && overlapX > 0.016f && overlapY > 0.016f;
      ASSERT_FALSE(inside) << "inside the platform, frame " << i;
    }
    // The lowest point of the whole run is tested, since a hero pressed into the ground and pushed
    // out again would look right at the end.
    EXPECT_GT(lowestFeet, -0.005f) << "carried into the ground";
    EXPECT_EQ(game::Run().isDead, c.end == End::Crushed);
    const float heroX = level.playerObject().position().x;
    if (c.end == End::Untouched) {
      EXPECT_NEAR(heroX, c.heroX, 1e-4);
    } else if (c.end == End::SlipsOut) {
      EXPECT_LT(heroX, 1.6f) << "out past the platform's left edge";
    } else if (c.end == End::Shoved) {
      // The platform stops with its right edge at 3.5, so a hero pushed ahead of it has its centre
      // near 3.65.
      EXPECT_GT(heroX, 3.5f) << "shoved along by the platform's side";
    } else if (c.end == End::ShovedUpTheSlope) {
      EXPECT_GT(Feet(level), 0.05f) << "shoved up onto the slope";
    }
  }
}

}  // namespace
