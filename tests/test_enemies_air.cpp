// The jumping, flying and swimming enemies from the outside: the frog's leaps, the crow's first
// dip, the bat's bob, dive and hops, the spider's trigger, the octopus's hearing in a crowd, the
// pig's climb and the swordfish on its pad.
#include <algorithm>
#include <string>
#include <vector>

#include "game/enemies/Bat.h"
#include "game/enemies/Crow.h"
#include "game/enemies/Frog.h"
#include "game/enemies/LandingListener.h"
#include "game/enemies/Octopus.h"
#include "game/enemies/Pig.h"
#include "game/enemies/Spider.h"
#include "game/enemies/Swordfish.h"
#include "test_enemies_level.h"

namespace {

using enemies_test::EnemyLevel;
using enemies_test::kFrame;
using eng::Vec2;

// --- frog ---

TEST(EnemiesFrog, LeapsLeftAtTheNearPlayerThenAgainHalfASecondAfterLandingWhileItIsLeft) {
  EnemyLevel level;
  level.Ground(-5, 20);
  // The frog settles on the ground before the player comes near.
  auto* player = level.StandIn({-5, 0.2f});
  auto* frog = level.Enemy<game::Frog>("enemies/Frog", {0.9f, 0.001f});
  ASSERT_TRUE(frog);
  level.Frames(10);
  player->setPosition({0, 0.2f});
  std::vector<float> leapTimes, landTimes;
  // Compared with the current speed to find the frame in which a leap begins. Testing vx alone
  // would count the same leap on each frame of its flight.
  float previousVx = 0;
  int landings = 0;
  float minX = 10;
  for (int i = 0; i < 240; ++i) {
    level.Frame();
    if (!frog->rb) continue;
    const float vx = frog->rb->velocity().x;
    if (vx < -1.2f && previousVx > -0.5f) {
      leapTimes.push_back(i * kFrame);
      // A push of (−70, 150) over one 0.02 s step gives (−1.4, 3), and the same step's gravity
      // takes 0.196 off the 3.
      EXPECT_NEAR(frog->rb->velocity().y, 3 - 9.81f * 0.02f, 0.05f) << "a (−70, 150) push";
    }
    // `landings` starts at 0 although the frog touched down while settling, so that first landing
    // is noted at time 0.
    if (frog->landings() > landings) landTimes.push_back(i * kFrame);
    landings = frog->landings();
    previousVx = vx;
    minX = std::min(minX, frog->gameObject().position().x);
  }
  // Leap 1 at once; it lands right of the player and leaps again; then it lands on its left.
  ASSERT_EQ(leapTimes.size(), 2u) << "the player ends up on its right";
  EXPECT_LT(leapTimes[0], 0.1f);
  // Skips the settling landing noted at time 0 and takes the first one that can belong to leap 1.
  const auto landing = std::find_if(landTimes.begin(), landTimes.end(),
                                    [&](float t) { return t > leapTimes[0] + 0.1f; });
  ASSERT_NE(landing, landTimes.end());
  // Landings happen in 0.02 s physics steps but are seen once per 1/60 s frame, hence a margin of
  // two and a half frames.
  EXPECT_NEAR(leapTimes[1] - *landing, 0.5f, 2.5f * kFrame) << "0.5 s after the landing";
  EXPECT_LT(minX, 0) << "it passed the player";
}

// A leap pushed in the very step the frog lands keeps its sideways speed: the landing only ends
// the leap before it.
TEST(EnemiesFrog, ALeapInTheStepOfALandingGoesSideways) {
  // Two slightly different drops, so the result does not hang on one exact moment of touchdown.
  for (float height : {0.001f, 0.003f}) {
    SCOPED_TRACE(height);
    EnemyLevel level;
    level.Ground(-5, 20);
    level.StandIn({-0.9f, 0.2f});  // near from the first frame: it leaps as it touches down
    auto* frog = level.Enemy<game::Frog>("enemies/Frog", {0, height});
    ASSERT_TRUE(frog);
    // The leap goes left, so the fastest speed is the smallest value seen.
    float fastest = 0;
    for (int i = 0; i < 6; ++i) {
      level.Frame();
      if (frog->rb) fastest = std::min(fastest, frog->rb->velocity().x);
    }
    ASSERT_TRUE(frog->hasJumped());
    EXPECT_NEAR(fastest, -1.4f, 0.05f) << "not straight up";
    // At 1.4 a second, 0.3 s carries the frog about 0.42 to the left, twice what is asked for. A
    // frog that had lost its sideways speed would stay near 0.
    level.Seconds(0.3f);
    EXPECT_LT(frog->gameObject().position().x, -0.2f);
  }
}

struct FrogCase {
  const char* name;
  bool canJump;
  bool reverse;
  float playerX;  // the frog sits at x = 0
  bool leaps;
  // Signed: negative is left. Ignored when leaps is false, where 0 is expected.
  float vx;  // of the leap, after its physics step
};

class EnemiesFrogCases : public ::testing::TestWithParam<FrogCase> {};

TEST_P(EnemiesFrogCases, WhoLeapsWhere) {
  const FrogCase& c = GetParam();
  EnemyLevel level;
  level.Ground(-5, 20);
  auto* player = level.StandIn({-5, 0.2f});
  auto* frog = level.Enemy<game::Frog>("enemies/Frog", {0, 0.001f});
  ASSERT_TRUE(frog);
  // Set before the first frame runs, and with the player still at −5, so the frog does not act on
  // its default settings first.
  frog->canJump = c.canJump;
  frog->reverseFrog = c.reverse;
  level.Frames(10);  // settled on the ground
  player->setPosition({c.playerX, 0.2f});
  float fastest = 0;
  for (int i = 0; i < 30; ++i) {
    // Keeps the sign of the speed with the largest size, so a leap the wrong way fails as well.
    level.Frame();
    if (frog->rb && std::abs(frog->rb->velocity().x) > std::abs(fastest))
      fastest = frog->rb->velocity().x;
  }
  EXPECT_EQ(frog->hasJumped(), c.leaps);
  EXPECT_NEAR(fastest, c.leaps ? c.vx : 0, 0.05f);
  if (!c.leaps) {
    EXPECT_TRUE(frog->anim->GetBool("grounded")) << "set on landing";
    // Lifted off the ground: only a frog that can jump ever clears "grounded".
    frog->rb->setVelocity({0, 2});
    // Thrown up at 2, the frog rises for about 0.2 s, so after these 0.1 s it is clearly off the
    // ground.
    level.Frames(6);
    EXPECT_EQ(frog->anim->GetBool("grounded"), !c.canJump);
  }
}

// The positions bracket the range: a normal frog leaps left at a player 0.9 away but not 1.2 away.
// A reverse frog ignores a player on its left or 0.45 to its right, and leaps right once the
// player is 0.7 past it.
INSTANTIATE_TEST_SUITE_P(
    Frogs, EnemiesFrogCases,
    ::testing::Values(FrogCase{"normal_player_near", true, false, -0.9f, true, -1.4f},
                      FrogCase{"normal_player_far", true, false, -1.2f, false, 0},
                      FrogCase{"cannot_jump", false, false, -0.5f, false, 0},
                      FrogCase{"reverse_player_just_right", true, true, 0.45f, false, 0},
                      FrogCase{"reverse_player_left", true, true, -0.6f, false, 0},
                      FrogCase{"reverse_player_passed", true, true, 0.7f, true, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EnemiesFrog, AShelllessFrogShowsItsDamagedLookAndEveryLandingIsTold) {
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({-3, 0.2f});
  auto* bare = level.Enemy<game::Frog>("enemies/Frog", {0, 0.001f});
  auto* shelled = level.Enemy<game::Frog>("enemies/Frog", {1, 0.001f});
  ASSERT_TRUE(bare && shelled);
  bare->hasShell = false;
  // Listens through the interface, and keeps the number it is told rather than counting calls, so
  // the check below compares the frog's own count.
  struct Counter : eng::Behaviour, game::LandingListener {
    int told = 0;
    void OnCarrierLanded(eng::GameObject&, int landings) override { told = landings; }
  };
  // The listener sits on a child of the bare frog, so the news has to reach the objects the frog
  // carries.
  auto* counter = level.world().CreateObject("Pot", &bare->gameObject())->Add<Counter>();
  level.Frames(10);
  EXPECT_TRUE(bare->anim->IsInState("Bare"));
  EXPECT_TRUE(shelled->anim->IsInState("Shell"));
  EXPECT_EQ(counter->told, 1) << "the first landing";
  for (int i = 0; i < 3; ++i) {
    bare->rb->setVelocity({0, 2});
    // A throw at 2 comes down after about 0.41 s, so each of the three has landed before the next.
    // With the settling landing that makes four.
    level.Seconds(0.6f);
  }
  EXPECT_EQ(bare->landings(), 4);
  EXPECT_EQ(counter->told, 4);
}

// --- crow ---

TEST(EnemiesCrow, TheFirstSwingDipsThenTheWaveTurns) {
  EnemyLevel level;
  level.StandIn({-1, 0.2f});
  auto* crow = level.Enemy<game::Crow>("enemies/Crow", {2, 1});
  ASSERT_TRUE(crow);
  crow->moveSpeed = 1;
  level.Frame();
  level.Seconds(0.25f);
  // The vertical speed starts at 0.1 and loses 4 a second, so 0.25 s later it should be near −0.9.
  EXPECT_NEAR(crow->flight().directionY, 0.1f - 4 * 0.25f, 0.08f) << "falling from 0.1";
  EXPECT_LT(crow->gameObject().position().y, 1) << "its first swing is downwards";
  level.Seconds(0.5f);
  EXPECT_GT(crow->flight().directionY, -0.5f) << "rising again after 0.5 s";
  // One frame plus 0.75 s is about 0.77 s, and at a speed of 1 that is also the distance covered.
  EXPECT_NEAR(crow->gameObject().position().x, 2 - 0.76f, 0.05f) << "left at moveSpeed";
}

// --- bat ---

TEST(EnemiesBat, AsleepItBobsAwakeItDivesAndHops) {
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({-1, 0.2f});
  auto* bat = level.Enemy<game::Bat>("enemies/Bat", {5, 1.2f});
  ASSERT_TRUE(bat);
  bat->moveSpeed = 0.5f;
  float low = 10, high = -10;
  // Two seconds out of view: the height may change but x may not.
  for (int i = 0; i < 120; ++i) {
    level.Frame();
    low = std::min(low, bat->gameObject().position().y);
    high = std::max(high, bat->gameObject().position().y);
    EXPECT_FLOAT_EQ(bat->gameObject().position().x, 5);
  }
  EXPECT_NEAR(low, 1.2f, 1e-5);
  EXPECT_NEAR(high, 1.35f, 1e-5) << "bobbing 0.15 above its perch";
  // Into view: the dive, down and to the left at twice its speed.
  level.Camera().setPosition({4, 0.8f});
  // This frame only has to wake the bat. The step is measured on the next one, so that it is a
  // full frame of diving.
  level.Frame();
  ASSERT_TRUE(bat->allowMovement);
  const Vec2 before = bat->gameObject().position();
  level.Frame();
  const Vec2 step = bat->gameObject().position() - before;
  // The dive direction is (−0.5, −1), not normalised, at twice moveSpeed: 0.5 * 0.5 * 2 / 60 is
  // 0.0083 left and 0.0167 down per frame.
  EXPECT_NEAR(step.x, -0.5f * 0.5f * 2 * kFrame, 1e-5);
  EXPECT_NEAR(step.y, -1 * 0.5f * 2 * kFrame, 1e-5);
  // The height limit ends the loop if the floor is never found, so the assertion below fails
  // instead of the test hanging.
  while (!bat->isGrounded() && bat->gameObject().position().y > -1)
    level.Frame();
  ASSERT_TRUE(bat->isGrounded()) << "the ground ray found the floor";
  const Vec2 landed = bat->gameObject().position();
  // Found from where it was, then the first hop step (at most moveSpeed a second) upwards.
  EXPECT_LE(landed.y, 0.17f + 0.5f * kFrame + 1e-4) << "within the 0.17 ray";
  // One frame of diving is about 0.017, so a bat more than 0.02 below the ray's length would have
  // dived on for a frame after the hit.
  EXPECT_GT(landed.y, 0.17f - 0.02f) << "stopped diving as soon as it hit";
  EXPECT_NEAR(bat->hopTarget().x, landed.x - 0.2f, 0.02f) << "the first hop aims 0.2 left";
  EXPECT_NEAR(bat->hopTarget().y, landed.y + 0.1f, 0.02f) << "and 0.1 up";
  level.Seconds(3);
  // Three hops of 0.2 make 0.6, so this also shows that new targets follow the first one.
  EXPECT_LT(bat->gameObject().position().x, landed.x - 0.6f) << "hopping on to the left";
  EXPECT_GT(bat->gameObject().position().y, landed.y - 0.05f) << "along the ground";
}

// --- spider ---

struct SpiderCase {
  const char* name;
  // Measured downwards, so a larger number means a lower player.
  float playerBelowTop;  // the stand-in's centre, below the upper marker's height
  bool starts;
};

class EnemiesSpider : public ::testing::TestWithParam<SpiderCase> {};

TEST_P(EnemiesSpider, ATriggeredSpiderWaitsForThePlayerUnderIt) {
  const SpiderCase& c = GetParam();
  EnemyLevel level;
  auto* up = level.world().CreateObject("Top");
  up->setPosition({1, 2});
  auto* down = level.world().CreateObject("Bottom");
  down->setPosition({1, 0.8f});
  auto* player = level.StandIn({-1, 2 - c.playerBelowTop});
  auto* spider = level.Enemy<game::Spider>("enemies/Spider", {1, 1.5f});
  ASSERT_TRUE(spider);
  // The markers and settings are filled in after creation but before the first frame runs.
  spider->upPos = eng::MakeRef(up);
  spider->downPos = eng::MakeRef(down);
  spider->moveByTrigger = true;
  spider->moveSpeed = 1;
  for (int i = 0; i < 60; ++i) {  // the player walks across, left to right
    // Moves 0.05 a frame from −1 to 1.95 and is level with the spider's x = 1 at frame 40, so a
    // started spider has been moving for up to 20 frames when the loop ends.
    player->setPosition({-1 + i * 0.05f, player->position().y});
    level.Frame();
  }
  EXPECT_EQ(!spider->waiting(), c.starts);
  if (!c.starts) {
    EXPECT_FLOAT_EQ(spider->gameObject().position().y, 1.5f) << "hanging still";
    return;
  }
  float high = 0, low = 10;
  // The markers are 1.2 apart, so at 1 a second a round trip takes 2.4 s. These 3 s reach both
  // ends wherever the spider is when they begin.
  for (int i = 0; i < 180; ++i) {
    level.Frame();
    high = std::max(high, spider->gameObject().position().y);
    low = std::min(low, spider->gameObject().position().y);
  }
  EXPECT_NEAR(high, 2, 1e-5) << "up to the upper marker";
  EXPECT_NEAR(low, 0.8f, 1e-5) << "and down to the lower one";
}

// The two players cross at heights of 0.5 and −0.4. Both pass below the spider, so it is the
// limited reach downwards that tells them apart.
INSTANTIATE_TEST_SUITE_P(Heights, EnemiesSpider,
                         ::testing::Values(SpiderCase{"player_well_under", 1.5f, true},
                                           SpiderCase{"player_far_below", 2.4f, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- octopus ---

struct OctopusCase {
  const char* name;
  // The first octopus is at x = 0, the third at 0.8.
  int count;      // side by side, 0.4 apart from x = 0
  float playerX;  // the stand-in's x
  float volume;
};

class EnemiesOctopus : public ::testing::TestWithParam<OctopusCase> {};

TEST_P(EnemiesOctopus, HeardOnlyNearThePlayerAndOutOfACrowd) {
  const OctopusCase& c = GetParam();
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({c.playerX, 0.2f});
  std::vector<game::Octopus*> octopuses;
  for (int i = 0; i < c.count; ++i)
    octopuses.push_back(level.Enemy<game::Octopus>("enemies/Octopus", {0.4f * float(i), 0.07f}));
  float highest = 0;
  for (int i = 0; i < 90; ++i) {
    level.Frame();
    // Only the first one is followed, as proof that the octopuses are moving at all while their
    // volume is checked.
    highest = std::max(highest, octopuses[0]->gameObject().position().y);
  }
  EXPECT_GT(highest, 0.3f) << "it bounces";
  // Each one is checked, so a crowd must fall silent as a whole, not just at its edge.
  for (auto* o : octopuses)
    EXPECT_FLOAT_EQ(o->source->volume, c.volume) << o->gameObject().position().x;
}

// In the crowd of three the player stands right at the middle one, so the silence there cannot
// come from distance.
INSTANTIATE_TEST_SUITE_P(Crowds, EnemiesOctopus,
                         ::testing::Values(OctopusCase{"alone_player_near", 1, -0.5f, 1},
                                           OctopusCase{"alone_player_far", 1, -2.5f, 0},
                                           OctopusCase{"two_player_near", 2, -0.5f, 1},
                                           OctopusCase{"three_player_near", 3, 0.4f, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(EnemiesOctopus, AShelllessOctopusRestartsItsBareIdleWhileRising) {
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({-2, 0.2f});
  auto* octopus = level.Enemy<game::Octopus>("enemies/Octopus", {0, 0.07f});
  ASSERT_TRUE(octopus);
  octopus->hasShell = false;
  // Without this flag the test would pass on an octopus that never rose, since the state check
  // would not run.
  bool sawRising = false;
  for (int i = 0; i < 60; ++i) {
    level.Frame();
    // The margin over 0 leaves out frames at rest or at the top of a bounce.
    if (octopus->rb->velocity().y > 0.1f) {
      sawRising = true;
      EXPECT_TRUE(octopus->anim->IsInState("OctopusIdle1"));
    }
  }
  EXPECT_TRUE(sawRising);
}

// --- pig ---

TEST(EnemiesPig, APlainPigWalksLeftAClimbingPigBobsOnFlatGround) {
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({-1, 0.2f});
  auto* plain = level.Enemy<game::Pig>("enemies/Pig", {2, 0});
  auto* climbing = level.Enemy<game::Pig>("enemies/Pig", {3, 0});
  ASSERT_TRUE(plain && climbing);
  // Equal speeds, so the x checks below show that climbing does not slow the walk.
  plain->moveSpeed = climbing->moveSpeed = 1;
  climbing->moveDiagonallyUp = true;
  int turns = 0;
  float lastDy = 0;
  for (int i = 0; i < 60; ++i) {
    const float y = climbing->gameObject().position().y;
    level.Frame();
    const float dy = climbing->gameObject().position().y - y;
    // A negative product means the vertical direction flipped between two frames. The first frame
    // has no earlier movement to compare with.
    if (i > 0 && dy * lastDy < 0) ++turns;
    lastDy = dy;
    EXPECT_FLOAT_EQ(plain->gameObject().position().y, 0);
    // The cap is 0.13 plus one frame of climbing at 0.25 a second, about 0.004: the pig may
    // overshoot by a single step before it turns down.
    EXPECT_LE(climbing->gameObject().position().y, 0.13f + 0.25f * kFrame + 1e-4);
    EXPECT_GE(climbing->gameObject().position().y, -1e-4);
  }
  EXPECT_NEAR(plain->gameObject().position().x, 1, 0.02f) << "1 a second to the left";
  EXPECT_NEAR(climbing->gameObject().position().x, 2, 0.02f);
  EXPECT_GE(turns, 2) << "up while the ray finds ground, down while it does not";
}

// --- swordfish ---

struct FishCase {
  const char* name;
  // The only thing that differs between the cases apart from the expected result.
  const char* padTag;
  bool leaps;
};

class EnemiesSwordfish : public ::testing::TestWithParam<FishCase> {};

TEST_P(EnemiesSwordfish, FrozenUntilSeenThenLeapingOffItsPad) {
  const FishCase& c = GetParam();
  EnemyLevel level;
  level.StandIn({-1, 0.2f});
  auto* pad = level.Box("Pad", {5, 0}, {0.3f, 0.05f}, "Default", c.padTag);
  auto* fish = level.Enemy<game::Swordfish>("enemies/Swordfish", {5, 0.8f});
  ASSERT_TRUE(fish);
  // Linked before the first frame, so the pad already belongs to this fish while it hangs frozen.
  fish->collisionObject = eng::MakeRef(pad);
  level.Seconds(1);
  EXPECT_FLOAT_EQ(fish->gameObject().position().y, 0.8f) << "hanging frozen out of view";
  // Brings the fish at x = 5 into view, which is what sets it free.
  level.Camera().setPosition({4, 0.8f});
  int leaps = 0;
  float lastVy = 0;
  for (int i = 0; i < 240; ++i) {
    level.Frame();
    const float vy = fish->rb->velocity().y;
    // Counts a leap once, where the speed jumps from below 1 to above 4 between two frames; while
    // the fish is still rising, lastVy is too high to count it again.
    if (vy > 4 && lastVy < 1) ++leaps;
    lastVy = vy;
    // Holds on each frame and in both cases: the pad takes the fish's x but keeps its own y of 0.
    EXPECT_FLOAT_EQ(pad->position().x, fish->gameObject().position().x) << "the pad follows";
    EXPECT_FLOAT_EQ(pad->position().y, 0) << "at its own height";
  }
  if (c.leaps) {
    EXPECT_GE(leaps, 2) << "again and again";
    EXPECT_LT(fish->gameObject().position().x, 4) << "each leap carries it left";
  } else {
    EXPECT_EQ(leaps, 0);
    // Near-zero speed after four seconds in view means the fish has come to rest: it fell onto the
    // pad and did not pass through it.
    EXPECT_NEAR(fish->rb->velocity().y, 0, 0.05f) << "at rest on the pad";
  }
}

// Same fish, same pad, same drop: only the tag decides whether touching the pad sends the fish up
// again.
INSTANTIATE_TEST_SUITE_P(Pads, EnemiesSwordfish,
                         ::testing::Values(FishCase{"tagged_pad", "Swordfish", true},
                                           FishCase{"untagged_pad", "Untagged", false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
