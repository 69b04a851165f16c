// The vitality meter, extra lives and every contact rule of the player, from the outside: a
// player in a small level, the run state read back.
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Ui.h"
#include "game/core/RunState.h"
#include "game/core/VitalityBar.h"
#include "support/expected_log.h"
#include "test_vitality_level.h"

namespace {

using game::PlayerController;
using vitality_test::Level;

// Reads the meter at 2.95 s, 3.05 s, 32.5 s and 33.5 s. The meter starts at 11 units and loses one
// every 3 s, so it is empty at 11 x 3 = 33 s, between the last two readings.
TEST(VitalityMeter, DrainsAUnitEveryThreeSecondsAndExhaustionKeepsTheLives) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  game::Run().lifeCount = 3;
  level.Seconds(2.95f);
  EXPECT_EQ(game::Run().vitalityCount, 11) << "nothing lost before 3 s";
  level.Seconds(0.1f);
  EXPECT_EQ(game::Run().vitalityCount, 10) << "the first unit goes 3 s after the start";
  // 3.05 s have already run, so this brings the total to exactly 32.5 s, half a second before the
  // last unit goes.
  level.Seconds(32.5f - 3.05f);
  EXPECT_FALSE(game::Run().isDead) << "still alive at 32.5 s";
  level.Seconds(1.0f);
  EXPECT_TRUE(game::Run().isDead) << "exhausted about 33 s after the start";
  EXPECT_EQ(game::Run().vitalityCount, 0);
  EXPECT_EQ(game::Run().lifeCount, 3) << "exhaustion costs no life";
  EXPECT_TRUE(level.playerAnimator().IsInState("Death"));
  EXPECT_FALSE(level.playerObject().Get<eng::BoxCollider>()->enabled());
  level.Seconds(2);
  // The ground box is 1 deep with its top at 0, so a height below -1 means the player has gone
  // through all of it.
  EXPECT_LT(level.playerObject().position().y, -1) << "the dead player drops out of the level";
  EXPECT_EQ(game::Run().lifeCount, 3);
}

// Ten seconds of normal drain would take three units, at 3, 6 and 9 s, so a count still at 11
// shows that either flag stops it. Each pass builds its own Level, whose constructor resets the
// run state, so the first flag does not reach the second pass.
TEST(VitalityMeter, StopsWhenTheLevelIsClearedOrTheDrainIsOff) {
  for (bool cleared : {true, false}) {
    Level level;
    level.Ground(-5, 40);
    level.Player({0, 0});
    level.Frame();
    if (cleared)
      game::Run().levelCleared = true;
    else
      game::Run().decreaseVitality = false;
    level.Seconds(10);
    EXPECT_EQ(game::Run().vitalityCount, 11) << (cleared ? "cleared" : "drain off");
  }
}

// One score history. The player first sees startScore, then each entry of scores for one frame.
// livesGained is the total over the whole history, not per entry.
struct LifeCase {
  const char* name;
  int startScore;
  std::vector<int> scores;  // set one after another, a frame each
  int livesGained;
};

class VitalityLives : public ::testing::TestWithParam<LifeCase> {};

// An extra life comes from a change of score seen between frames. From 49999, reaching 50000 gives
// one, and moving on to 59999 gives no more. Once 60000 has been seen, 100000 gives the second.
// The jumps 40000, 65000, 150000 give one life in all, although they reach three multiples of
// 50000.
TEST_P(VitalityLives, OneLifePerNewBlockOfFiftyThousand) {
  const LifeCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  // Set before the player's first frame, so that this score counts as the starting point. That is
  // why the row starting at 55000 earns nothing for the block it is already in.
  game::Run().score = c.startScore;
  game::Run().lifeCount = 2;
  level.Player({0, 0});
  level.Frame();
  for (int s : c.scores) {
    game::Run().score = s;
    // Each score needs a frame of its own. Setting several in a row would let the player see only
    // the last one.
    level.Frame();
  }
  EXPECT_EQ(game::Run().lifeCount, 2 + c.livesGained);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, VitalityLives,
    ::testing::Values(LifeCase{"at_50000", 49999, {50000}, 1},
                      LifeCase{"none_more_up_to_59999", 49999, {50000, 52000, 59999}, 1},
                      LifeCase{"rearmed_at_60000_next_at_100000",
                               49999,
                               {50000, 59999, 60000, 99999, 100000, 100500},
                               2},
                      LifeCase{"started_inside_a_block", 55000, {56000, 59999}, 0},
                      LifeCase{"below_50000_never", 0, {10000, 40000, 49999}, 0},
                      LifeCase{"jump_past_a_block", 40000, {65000, 150000}, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// Adding to an int that already holds INT_MAX is undefined behaviour in C++, so both counters have
// to stop at the limit. The test triggers one ordinary gain on each: the life at 50000 points,
// then the 50 points for an enemy.
TEST(VitalityLivesAtTheLimit, TheLargestCountsNeverWrapRound) {
  Level level;
  level.Ground(-5, 20);
  game::Run().score = 49999;
  game::Run().lifeCount = INT_MAX;
  level.Player({0, 0});
  level.Frame();
  game::Run().score = 50000;
  level.Frame();
  EXPECT_EQ(game::Run().lifeCount, INT_MAX) << "an extra life at the most lives";
  // Points on a score at the limit stay at the limit: a skate ride over an enemy gives 50.
  game::Run().score = INT_MAX;
  // Skating makes the enemy contact pay points instead of killing, as in the enemy_skating row
  // below.
  game::Run().skating = true;
  level.Spawn("items/Enemy", level.playerObject().position());
  level.Frames(2);
  EXPECT_EQ(game::Run().score, INT_MAX);
}

// --- contacts ---

struct ContactCase {
  // One row of the contact table: the player's state before the touch, then everything expected of
  // it. Losses are positive numbers that the test subtracts, and points are counted on top of a
  // starting score of 1000.
  const char* name;
  const char* templ;   // spawned over the player
  const char* rename;  // a level's own name for it; nullptr keeps the template's
  bool skating;
  bool fairy;
  // Converted to game::Weapon: 1 is the hammer and 2 the fireball, as the pickup rows show. Rows
  // that involve no weapon use 0.
  int startWeapon;
  // expected
  bool tackled;
  bool dead;
  // With nullptr, the checks on the animator state, the collider and the collision mask are
  // skipped.
  const char* deathState;  // animator state after a death
  int lifeLoss;
  int vitalityLoss;
  int points;
  bool objectGone;
  const char* popup;  // nullptr: none
  bool broken;        // a break effect appears
  int weapon;
  // Read one frame after the spawn, unlike the outcomes that are read two frames later.
  bool skatingAfter;
};

class VitalityContacts : public ::testing::TestWithParam<ContactCase> {};

// Puts one object on the player and reads the result in three stages: tackle and skating after the
// contact's frame, the lasting outcomes two frames later, and the end of the break effect 0.6 s
// after that. Protection, skating and walking are separate rows because the same object can give
// points, a tackle or a death.
TEST_P(VitalityContacts, TouchingATaggedObject) {
  const ContactCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  // Lets the player start up and settle on the ground before the run state is overwritten with the
  // row's values.
  level.Frames(2);
  game::Run().lifeCount = 3;
  game::Run().score = 1000;
  game::Run().skating = c.skating;
  game::Run().projectileNo = game::Weapon{c.startWeapon};
  game::Run().flags.protectPlayer = c.fairy;
  eng::Vec2 at = level.playerObject().position();
  // A boss's body alone, without its arena.
  std::optional<test_support::ExpectedLog> arenaless;
  // The expected log is made before the spawn, so that messages from the boss's creation are
  // covered too, and it lasts to the end of the test. Rows without a boss leave the optional
  // empty.
  if (std::string_view(c.templ).starts_with("enemies/Boss"))
    arenaless.emplace(std::vector<std::string>{"no SaveManager", "platform is not set"});
  // The small shift to the right still overlaps the player, whose box reaches 0.1 to each side of
  // its centre.
  auto* object = level.Spawn(c.templ, {at.x + 0.05f, at.y});
  ASSERT_TRUE(object);
  // Renamed before the next frame runs, so the contact already sees the level's name and any rule
  // based on it would show up.
  if (c.rename) object->setName(c.rename);
  // The contact may destroy the object, which would leave the raw pointer dangling. The ref turns
  // empty instead, and that is what the test checks.
  auto ref = eng::MakeRef(object);
  int vitality = game::Run().vitalityCount;
  level.Frame();
  // Copied now because the two frames that follow may change both values.
  bool tackledNow = level.player->isTackled();
  bool skatingNow = game::Run().skating;
  level.Frames(2);

  EXPECT_EQ(tackledNow, c.tackled) << "tackled";
  EXPECT_EQ(game::Run().isDead, c.dead) << "dead";
  if (c.deathState) {
    EXPECT_TRUE(level.playerAnimator().IsInState(c.deathState)) << c.deathState;
  }
  EXPECT_EQ(game::Run().lifeCount, 3 - c.lifeLoss) << "lives";
  EXPECT_EQ(vitality - game::Run().vitalityCount, c.vitalityLoss) << "vitality";
  EXPECT_EQ(game::Run().score - 1000, c.points) << "points";
  EXPECT_EQ(!ref, c.objectGone) << "object destroyed";
  // The sum over all three popups catches an extra or wrong one. The check after it then names the
  // one that must be there.
  EXPECT_EQ(level.Count("Value50") + level.Count("Value100") + level.Count("Value200"),
            c.popup ? 1 : 0)
      << "score popups";
  if (c.popup) {
    EXPECT_EQ(level.Count(c.popup), 1) << c.popup;
  }
  EXPECT_EQ(level.Count("Break"), c.broken ? 1 : 0) << "break effect";
  EXPECT_EQ(int(game::Run().projectileNo), c.weapon) << "weapon";
  EXPECT_EQ(skatingNow, c.skatingAfter) << "skating after the contact's frame (a hop costs it)";
  if (c.tackled) {
    EXPECT_NEAR(game::Run().velocity.x, 1, 1e-5) << "knocked forwards, facing right";
  }
  // A death by contact switches off the collider and clears the ground mask, so that nothing holds
  // the body up any more.
  if (c.dead && c.deathState) {
    EXPECT_FALSE(level.playerObject().Get<eng::BoxCollider>()->enabled());
    EXPECT_EQ(level.playerObject().Get<game::Controller2D>()->collisionMask.value, 0u);
  }
  level.Seconds(0.6f);
  EXPECT_EQ(level.Count("Break"), 0) << "the break effect lasts 0.5 s";
}

// name, template, rename, skating, fairy, weapon | tackled, dead, state, lives, vitality,
// points, gone, popup, broken, weapon, skating after
INSTANTIATE_TEST_SUITE_P(
    Rows, VitalityContacts,
    ::testing::Values(
        ContactCase{"rock_walking", "items/Rock", nullptr, false, false, 0,  //
                    true, false, nullptr, 0, 2, 0, false, nullptr, false, 0, false},
        ContactCase{"rock_skating", "items/Rock", nullptr, true, false, 0,  //
                    true, false, nullptr, 0, 2, 100, true, "Value100", true, 0, false},
        ContactCase{"rock_protected", "items/Rock", nullptr, false, true, 0,  //
                    false, false, nullptr, 0, 0, 100, true, "Value100", true, 0, false},
        // A level's name for an obstacle does not make it a boulder.
        ContactCase{"rock_named_boulder_walking", "items/Rock", "Boulder", false, false, 0,  //
                    true, false, nullptr, 0, 2, 0, false, nullptr, false, 0, false},
        ContactCase{"boulder_walking", "items/Boulder", nullptr, false, false, 0,  //
                    false, true, "Death", 1, 0, 0, false, nullptr, false, 0, false},
        ContactCase{"boulder_skating", "items/Boulder", nullptr, true, false, 0,  //
                    true, false, nullptr, 0, 2, 100, true, "Value100", true, 0, false},
        ContactCase{"boulder_protected", "items/Boulder", nullptr, false, true, 0,  //
                    false, false, nullptr, 0, 0, 100, true, "Value100", true, 0, false},
        ContactCase{"hammer_pickup", "items/HammerPickup", nullptr, false, false, 0,  //
                    false, false, nullptr, 0, 0, 0, true, nullptr, false, 1, false},
        ContactCase{"fireball_replaces_hammer", "items/FireballPickup", nullptr, false, false, 1,
                    false, false, nullptr, 0, 0, 0, true, nullptr, false, 2, false},
        ContactCase{"skateboard", "items/SkateboardPickup", nullptr, false, false, 0,  //
                    false, false, nullptr, 0, 0, 0, true, nullptr, false, 0, true},
        ContactCase{"enemy_skating", "items/Enemy", nullptr, true, false, 0,  //
                    true, false, nullptr, 0, 0, 50, true, "Value50", true, 0, false},
        ContactCase{"red_flame_skating", "items/RedFlame", nullptr, true, false, 0,  //
                    true, false, nullptr, 0, 0, 200, true, "Value200", true, 0, false},
        ContactCase{"enemy_protected", "items/Enemy", nullptr, false, true, 0,  //
                    false, false, nullptr, 0, 0, 50, true, "Value50", true, 0, false},
        ContactCase{"red_flame_protected", "items/RedFlame", nullptr, false, true, 0,  //
                    false, false, nullptr, 0, 0, 200, true, "Value200", true, 0, false},
        ContactCase{"enemy_walking", "items/Enemy", nullptr, false, false, 0,  //
                    false, true, "Death", 1, 0, 0, false, nullptr, false, 0, false},
        ContactCase{"red_flame_walking", "items/RedFlame", nullptr, false, false, 0,  //
                    false, true, "RedDeath", 1, 0, 0, false, nullptr, false, 0, false},
        ContactCase{"skull_walking", "enemies/Skull", nullptr, false, false, 0,  //
                    false, true, "RedDeath", 1, 0, 0, false, nullptr, false, 0, false},
        ContactCase{"icicle_walking", "world/Icicle", nullptr, false, false, 0,  //
                    false, true, "BlueDeath", 1, 0, 0, false, nullptr, false, 0, false},
        // What the object carries decides, never its name: an ordinary enemy that a level names
        // like a hazard is still an ordinary enemy.
        ContactCase{"snail_named_skull_walking", "enemies/Snail", "Skull", false, false, 0,  //
                    false, true, "Death", 1, 0, 0, false, nullptr, false, 0, false},
        ContactCase{"snail_named_red_flame_protected", "enemies/Snail", "RedFlame", false, true,
                    0,  //
                    false, false, nullptr, 0, 0, 50, true, "Value50", true, 0, false},
        // The boss's body kills like an enemy but never breaks, so the fight cannot be lost.
        ContactCase{"boss_body_walking", "enemies/Boss1", nullptr, false, false, 0,  //
                    false, true, "Death", 1, 0, 0, false, nullptr, false, 0, false},
        ContactCase{"boss_body_skating", "enemies/Boss1", nullptr, true, false, 0,  //
                    true, false, nullptr, 0, 0, 0, false, nullptr, false, 0, false},
        ContactCase{"boss_body_protected", "enemies/Boss1", nullptr, false, true, 0,  //
                    false, false, nullptr, 0, 0, 0, false, nullptr, false, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

struct FallCase {
  const char* name;
  bool fairy;
  bool enemyBelow;  // an enemy under the first strip instead of a second strip
};

class VitalityBorders : public ::testing::TestWithParam<FallCase> {};

// The level has no ground, so the player drops from a height of 2 through the first strip, which
// kills it. It then meets a second strip or an enemy while already dead, and that must not take
// another life. The protected row shows that the fairy does not save a fall.
TEST_P(VitalityBorders, AFallCostsOneLifeWhateverItPassesOnTheWayDown) {
  const FallCase& c = GetParam();
  Level level;
  level.Player({0, 2});
  level.Borders(-2, 2, 0);
  if (c.enemyBelow)
    level.Spawn("items/Enemy", {0, -0.6f});
  else
    level.Borders(-2, 2, -0.6f);
  game::Run().lifeCount = 3;
  game::Run().flags.protectPlayer = c.fairy;
  level.Seconds(3);
  EXPECT_TRUE(game::Run().isDead);
  EXPECT_EQ(game::Run().lifeCount, 2) << "one life for one fall";
  // The second strip has its top at -0.6 and is 0.2 high, so it ends at -0.8. A player below -1.5
  // has passed it completely.
  EXPECT_LT(level.playerObject().position().y, -1.5f) << "it goes on falling";
  // With the collider still on, the later strip or enemy stays within reach, so a disabled
  // collider cannot be the reason that only one life goes.
  EXPECT_TRUE(level.playerObject().Get<eng::BoxCollider>()->enabled())
      << "a fall leaves the collider on";
  EXPECT_FALSE(level.player->isTackled());
}

INSTANTIATE_TEST_SUITE_P(Falls, VitalityBorders,
                         ::testing::Values(FallCase{"two_strips", false, false},
                                           FallCase{"two_strips_protected", true, false},
                                           FallCase{"strip_then_enemy", false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Either object would act on a living player: the enemy takes a life and the pickup gives the
// hammer. With both lying on the body for three frames, unchanged lives and an empty hand show
// that a dead player takes part in no contact.
TEST(VitalityContactsDead, AnExhaustedPlayerTouchesNothingMore) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  game::Run().lifeCount = 3;
  // Emptying the meter directly replaces 33 s of drain. The next frame turns it into a death.
  game::Run().vitalityCount = 0;
  level.Frame();
  ASSERT_TRUE(game::Run().isDead);
  level.Spawn("items/Enemy", level.playerObject().position());
  level.Spawn("items/HammerPickup", level.playerObject().position());
  level.Frames(3);
  EXPECT_EQ(game::Run().lifeCount, 3);
  EXPECT_EQ(game::Run().projectileNo, game::Weapon::None);
}

// --- HUD ---

TEST(VitalityHud, SegmentsLightUpToTheCount) {
  // Both messages come from the object named "segment" further down, which has neither an Image
  // nor a number for a name. The log is declared before the level, so it also outlives the level's
  // teardown.
  test_support::ExpectedLog expectedLog(
      {"needs an Image", "the object's name must be its segment number"});
  Level level;
  auto* meter = level.world().CreateObject("VitalityMeter");
  std::vector<eng::Image*> images;
  for (int i = 1; i <= 16; ++i) {
    // The object's name is the segment's number, so "1" lights at one unit and "16" at sixteen.
    auto* segment = level.world().CreateObject(std::to_string(i), meter);
    images.push_back(segment->Add<eng::Image>());
    segment->Add<game::VitalityBar>();
  }
  // A meter that shows its empty segments too.
  auto* dim = level.world().CreateObject("12", meter);
  auto* dimImage = dim->Add<eng::Image>();
  dimImage->sprite = level.Find<eng::Sprite>("sprite", "ui/vitality_on");
  // With an unlit sprite set, the segment swaps pictures and stays enabled. The sixteen plain
  // segments have none and switch their Image off instead.
  dim->Add<game::VitalityBar>()->unlitSprite = level.Find<eng::Sprite>("sprite", "ui/vitality_off");
  // A segment whose name is not a number is reported and left alone.
  level.world().CreateObject("segment", meter)->Add<game::VitalityBar>();

  // 0 leaves everything dark, 11 and 12 lie on either side of segment 12, and 18 is more than the
  // meter can show, so it must light 16 and no more.
  for (int count : {0, 1, 11, 12, 16, 18}) {
    game::Run().vitalityCount = count;
    level.Frame();
    int lit = 0;
    for (auto* image : images)
      lit += image->enabled() ? 1 : 0;
    EXPECT_EQ(lit, std::min(count, 16)) << "vitality " << count;
    // The list counts from zero, so index 11 holds segment 12.
    EXPECT_EQ(images[11]->enabled(), count >= 12) << "segment 12 at " << count;
    EXPECT_TRUE(dimImage->enabled());
    EXPECT_EQ(dimImage->sprite->name, count >= 12 ? "vitality_on" : "vitality_off");
  }
}

// The popup climbs 1 unit per second for half a second: from y = 1 it is at 1.25 after 0.25 s, and
// at 0.52 s it has gone. The sideways check shows that it rises straight up.
TEST(VitalityHud, ScorePopupRisesHalfAUnitAndGoes) {
  Level level;
  auto* popup = level.Spawn("items/Value200", {1, 1});
  ASSERT_TRUE(popup);
  auto ref = eng::MakeRef(popup);
  level.Seconds(0.25f);
  // Must come before the position is read, since popup is a raw pointer and is valid only while
  // the ref is.
  ASSERT_TRUE(ref);
  EXPECT_NEAR(popup->position().y, 1.25f, 0.02f);
  EXPECT_NEAR(popup->position().x, 1, 1e-6);
  level.Seconds(0.27f);
  EXPECT_FALSE(ref) << "gone after 0.5 s";
}

}  // namespace
