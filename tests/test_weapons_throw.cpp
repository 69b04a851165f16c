// Throwing from the outside: the weapon at the start of a level, the throw limit and spacing,
// mirrored throws, what a hammer and a fireball do to what they meet, and the view edge.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Controls.h"
#include "game/core/Projectile.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/Touchable.h"
#include "support/expected_log.h"
#include "test_vitality_level.h"

namespace {

using game::Controls;
using game::PlayerController;
using vitality_test::Level;

// Null when nothing is in flight, so callers check the result before using it. With two
// projectiles alive, the tests accept either one.
eng::GameObject* FirstProjectile(Level& level) {
  return level.world().FindWithTag("Projectile");
}

// The value -1 stands for no save at all, where weapon and rings must both begin at 0. The
// leftovers from a previous level must lose to the record in every case.
TEST(WeaponsStart, TheLevelBeginsWithTheSavedWeaponAndRings) {
  for (int saved : {-1, 0, 1, 2}) {
    Level level;
    if (saved >= 0) {
      game::GameData record;
      record.projectileNo = saved;
      // One more than the weapon number, so that mixing up the two fields would show.
      record.ringCount = saved + 1;
      // Saved after the Level is built, because its constructor resets the save data, and before
      // the player's first frame, which has to pick the record up.
      ASSERT_TRUE(game::SaveData::SaveGame(record));
    }
    game::Run().projectileNo = game::Weapon::Hammer;  // what a previous level left
    // None of the cases expects 4 rings, so a count that was carried over cannot pass by accident.
    game::Run().flags.ringCount = 4;
    level.Ground(-5, 20);
    level.Player({0, 0});
    level.Frame();
    EXPECT_EQ(int(game::Run().projectileNo), saved < 0 ? 0 : saved) << "saved " << saved;
    EXPECT_EQ(game::Run().flags.ringCount, saved < 0 ? 0 : saved + 1) << "saved " << saved;
  }
}

// A request without a weapon is used up, not kept. Otherwise it would fire by itself as soon as a
// pickup was taken.
TEST(WeaponsThrow, NoWeaponClearsTheRequestAndThrowsNothing) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  game::Run().controls.shoot = true;
  level.Frame();
  EXPECT_FALSE(game::Run().controls.shoot);
  EXPECT_EQ(level.world().CountWithTag("Projectile"), 0);
}

// Presses every frame for 40 frames and notes when the number of projectiles grows. With frames of
// 1/60 s the second throw may come 8 or 9 frames after the first: 7 frames are 0.117 s, short of
// 0.12 s, and 10 are over the upper bound.
TEST(WeaponsThrow, AtMostTwoAliveAndAtLeastTwelveHundredthsApart) {
  Level level;
  level.Ground(-5, 40, 0, 1);
  level.Player({0, 0});
  level.Frame();
  game::Run().projectileNo = game::Weapon::Hammer;
  std::vector<int> throwFrames;
  int alive = 0;
  for (int frame = 0; frame < 40; ++frame) {
    game::Run().controls.shoot = true;  // a press every frame
    level.Frame();
    EXPECT_FALSE(game::Run().controls.shoot) << "every request is consumed, frame " << frame;
    int now = level.world().CountWithTag("Projectile");
    EXPECT_LE(now, 2) << "frame " << frame;
    // A throw is recognised only by the count going up from one frame to the next.
    if (now > alive) throwFrames.push_back(frame);
    alive = now;
  }
  // Stops the test here if there were fewer than two throws, since both entries are read below.
  ASSERT_GE(throwFrames.size(), 2u);
  EXPECT_EQ(throwFrames[0], 0) << "the first throw is at once";
  EXPECT_GE((throwFrames[1] - throwFrames[0]) * vitality_test::kFrame, 0.12f - 1e-4f);
  EXPECT_LE((throwFrames[1] - throwFrames[0]) * vitality_test::kFrame, 0.12f + 2.5f / 60);
  EXPECT_TRUE(level.player->readyToShoot()) << "a press consumed at the limit leaves it ready";
  // As soon as one of the two is gone, the next press throws.
  auto* first = FirstProjectile(level);
  ASSERT_TRUE(first);
  level.world().Destroy(first);
  // Gives the removal a frame to take effect before the next press is judged against the limit.
  level.Frame();
  game::Run().controls.shoot = true;
  level.Frame();
  // A second press straight after the first must not bring a third projectile.
  game::Run().controls.shoot = true;
  level.Frame();
  EXPECT_EQ(level.world().CountWithTag("Projectile"), 2) << "thrown again once one was gone";
}

TEST(WeaponsThrow, KeyFThrowsWithTheThrowAnimation) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  game::Run().projectileNo = game::Weapon::Fireball;
  // A key change counts from the next frame on, so the key is down for exactly the one frame
  // between Hold and Release.
  level.Hold(eng::Key::F);
  level.Frame();
  level.Release(eng::Key::F);
  EXPECT_EQ(level.world().CountWithTag("Projectile"), 1);
  EXPECT_TRUE(level.player->isShooting());
  auto* p = FirstProjectile(level);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name(), "ThrownFireball");
  // Read in the throw's own frame, before the flight has moved it: the throw starts 0.05 above the
  // player's origin, which this level puts at the middle of its box.
  EXPECT_NEAR(p->position().y, level.playerObject().position().y + 0.05f, 1e-4);
  level.Seconds(0.1f);
  EXPECT_FALSE(level.player->isShooting()) << "the throw animation lasts 0.1 s";
}

struct FacingCase {
  const char* name;
  int weapon;
  bool left;
  float speedX;  // after the push's physics step, mass 1
};

class WeaponsFacing : public ::testing::TestWithParam<FacingCase> {};

// Turns the hero if the row asks for it, throws, and compares the mirrored scale and the sideways
// speed. Gravity does not change the sideways speed, so that check can be tight.
TEST_P(WeaponsFacing, ScaleAndPushFollowTheThrower) {
  const FacingCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  level.Player({1, 0});
  level.Frame();
  // One frame with the key down turns the player. The frame after the release lets it end the step
  // before the throw.
  if (c.left) {
    level.Hold(eng::Key::Left);
    level.Frame();
    level.Release(eng::Key::Left);
    level.Frame();
  }
  // If the turn failed, the checks below would blame the throw, so the test stops here.
  ASSERT_EQ(level.player->facing(), c.left ? -1.0f : 1.0f);
  game::Run().projectileNo = game::Weapon{c.weapon};
  game::Run().controls.shoot = true;
  level.Frame();
  auto* p = FirstProjectile(level);
  ASSERT_TRUE(p);
  level.Frames(3);  // past the push's physics step
  EXPECT_EQ(p->localScale().x, c.left ? -1.0f : 1.0f);
  float vx = p->Get<eng::Rigidbody>()->velocity().x;
  EXPECT_NEAR(vx, c.speedX, 1e-3);
  // Only a lower bound, because gravity already slows the climb. A hammer starts at 0.7 and loses
  // about 9.81 x 0.3 x 0.05 = 0.15 in three frames of 1/60 s, which leaves about 0.55.
  EXPECT_GT(p->Get<eng::Rigidbody>()->velocity().y, 0.4f) << "pushed up a little";
}

INSTANTIATE_TEST_SUITE_P(Throws, WeaponsFacing,
                         ::testing::Values(FacingCase{"hammer_right", 1, false, 2.4f},
                                           FacingCase{"hammer_left", 1, true, -2.4f},
                                           FacingCase{"fireball_right", 2, false, 3.2f},
                                           FacingCase{"fireball_left", 2, true, -3.2f}),
                         [](const auto& p) { return std::string(p.param.name); });

// The limit lies between 0.2 and 0.25: ground up to 0.2 high is flown over, and 0.25 stops the
// hammer. fliesOn tells which side of it the row is on.
struct GroundCase {
  const char* name;
  const char* tag;
  float height;
  bool fliesOn;
};

class WeaponsGround : public ::testing::TestWithParam<GroundCase> {};

// The hammer leaves at a height of 0.25, the middle of the strip, which spans x = 0.6 to 1.2. At
// 2.4 units per second it covers about 1.44 units in the 0.6 s allowed, so a hammer that is not
// stopped is beyond the far end.
TEST_P(WeaponsGround, ThinPlatformsAreFlownOverThickGroundStopsIt) {
  const GroundCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  // A strip across the hammer's path, ahead of the player and out of its reach.
  level.Box("Strip", {0.9f, 0.25f}, {0.6f, c.height}, "Ground", c.tag);
  game::Run().projectileNo = game::Weapon::Hammer;
  game::Run().controls.shoot = true;
  level.Frame();
  auto ref = eng::MakeRef(FirstProjectile(level));
  ASSERT_TRUE(ref);
  // The time matters at both ends: much less and the hammer has not cleared the strip, much more
  // and the floor ends it in the rows where it should still be alive.
  level.Seconds(0.6f);  // past the strip, not yet down on the ground
  EXPECT_EQ(static_cast<bool>(ref), c.fliesOn);
  if (c.fliesOn) {
    EXPECT_GT(ref->position().x, 1.2f) << "it went on past the strip";
  }
}

INSTANTIATE_TEST_SUITE_P(Strips, WeaponsGround,
                         ::testing::Values(GroundCase{"one_way_platform", "Platform", 0.1f, true},
                                           GroundCase{"ground_0_15", "Ground", 0.15f, true},
                                           GroundCase{"ground_0_2", "Ground", 0.2f, true},
                                           GroundCase{"ground_0_25", "Ground", 0.25f, false},
                                           GroundCase{"thick_ground", "Ground", 1.0f, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct FlightCase {
  const char* name;
  int weapon;
  float pushX;         // sideways speed after the push, mass 1
  float gravityScale;  // of the thrown template
  bool painted;        // tile rows as the level loader makes them, else one tagged box
};

class WeaponsFlight : public ::testing::TestWithParam<FlightCase> {};

// The hero as levels build it, origin at its feet, standing on the floor: the throw flies its
// arc and is spent where it comes down, neither on the floor it starts over nor below it.
TEST_P(WeaponsFlight, AThrowFromTheGroundFliesItsArcAndStopsOnTheFloor) {
  const FlightCase& c = GetParam();
  Level level;
  // A throw is removed at the edge of the view. With the camera left at x = 1 the right edge would
  // be near 3.67, and the fireball lands at about 3.69.
  level.world().FindWithTag("MainCamera")->setPosition({2.5f, 0.8f});  // the whole arc in view
  if (c.painted) {
    // Two stacked rows, each 0.2 high, a height that a throw flies over when it is a lone strip.
    // As a floor they must still stop the throw.
    level.Box("Tiles", {5, -0.1f}, {20, 0.2f}, "Ground", "");
    level.Box("Tiles", {5, -0.3f}, {20, 0.2f}, "Ground", "");
  } else {
    level.Ground(-5, 20);
  }
  // This hero comes from the game's template and not from Level::Player, so level.player stays
  // null and the helpers that use it must not be called in this test.
  auto* hero = level.Spawn("player/Player", {0, 0});
  ASSERT_TRUE(hero);
  level.Frames(2);
  game::Run().projectileNo = game::Weapon{c.weapon};
  game::Run().controls.shoot = true;
  level.Frame();
  auto ref = eng::MakeRef(FirstProjectile(level));
  ASSERT_TRUE(ref);
  float farthest = 0, lowest = 10;
  // Position is read before each frame, because the frame may destroy the projectile. The cap of
  // 180 frames ends the loop if it is never spent.
  for (int i = 0; i < 180 && ref; ++i) {
    farthest = std::max(farthest, ref->position().x);
    lowest = std::min(lowest, ref->position().y);
    level.Frame();
  }
  EXPECT_FALSE(ref) << "spent on the floor within 3 s";
  // Where the arc meets the floor: from half the hero's height + 0.05 up, 0.7 units/s upward,
  // until the circle (radius 0.08) touches the floor.
  float g = 9.81f * c.gravityScale, rise = 0.7f, drop = 0.2f + 0.05f - 0.08f;
  // The positive root of drop + rise x t - g x t x t / 2 = 0. For the hammer g is 2.94, which
  // gives 0.65 s and 2.4 x 0.65 = 1.57 units. For the fireball g is 1.47, which gives 1.15 s and
  // about 3.69 units.
  float landing = (rise + std::sqrt(rise * rise + 2 * g * drop)) / g;
  EXPECT_NEAR(farthest, c.pushX * landing, 0.15f) << "how far it flew";
  EXPECT_GT(lowest, 0.0f) << "it stayed above the floor";
}

INSTANTIATE_TEST_SUITE_P(
    FromTheGround, WeaponsFlight,
    ::testing::Values(FlightCase{"hammer_painted_floor", 1, 2.4f, 0.3f, true},
                      FlightCase{"hammer_ground_box", 1, 2.4f, 0.3f, false},
                      FlightCase{"fireball_painted_floor", 2, 3.2f, 0.15f, true},
                      FlightCase{"fireball_ground_box", 2, 3.2f, 0.15f, false}),
    [](const auto& p) { return std::string(p.param.name); });

// One weapon against one target. A hit can spend the projectile, bounce it back or let it pass
// through. A row that passes through has all four flags false and no points.
struct HitCase {
  const char* name;
  int weapon;
  const char* templ;
  const char* rename;
  // expected
  int points;
  bool targetGone;
  // Not checked in rows that bounce, where the projectile has to survive.
  bool projectileGone;
  bool bounced;  // stopped and pushed back up
  bool popupAndBreak;
};

class WeaponsHits : public ::testing::TestWithParam<HitCase> {};

// Throws at a target standing in the line of flight and follows the projectile for up to 30
// frames. Score, projectile and effects are judged right after that, and the target only 3.1 s
// later, because a killed enemy stays for a while.
TEST_P(WeaponsHits, WhatAThrowDoesToWhatItMeets) {
  const HitCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  // A boss's body alone, without its arena.
  std::optional<test_support::ExpectedLog> arenaless;
  if (std::string_view(c.templ).starts_with("enemies/Boss"))
    arenaless.emplace(std::vector<std::string>{"no SaveManager", "platform is not set"});
  // At the height where the throw starts, 0.25, and far enough ahead not to touch the player.
  auto* target = level.Spawn(c.templ, {0.6f, 0.25f});
  ASSERT_TRUE(target);
  if (c.rename) target->setName(c.rename);
  auto targetRef = eng::MakeRef(target);
  game::Run().projectileNo = game::Weapon{c.weapon};
  game::Run().score = 0;
  game::Run().controls.shoot = true;
  level.Frame();
  auto ref = eng::MakeRef(FirstProjectile(level));
  ASSERT_TRUE(ref);
  float minVx = 10;
  bool rose = false;
  // Thirty frames are about 0.5 s, less than the 0.65 s a hammer needs to reach the floor, so a
  // throw that passes its target is still alive when checked.
  for (int i = 0; i < 30 && ref; ++i) {
    level.Frame();
    if (!ref) break;
    auto v = ref->Get<eng::Rigidbody>()->velocity();
    if (v.x < minVx) minVx = v.x;
    // Both conditions must hold in the same frame: the throw itself climbs at first too, but only
    // a bounce also sends it backwards.
    if (v.x < 0 && v.y > 0.5f) rose = true;
  }
  EXPECT_EQ(game::Run().score, c.points) << "points";
  if (c.bounced) {
    EXPECT_TRUE(rose) << "bounced back and up";
    level.Seconds(0.3f);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ref->Get<eng::CircleCollider>()) << "its collider is gone 0.2 s after a bounce";
  } else {
    EXPECT_EQ(!ref, c.projectileGone) << "projectile destroyed";
  }
  // One popup and one break effect make 2. The loop ends as soon as the fireball is spent, so both
  // are still within their half second.
  EXPECT_EQ(level.Count("Value100") + level.Count("Break"), c.popupAndBreak ? 2 : 0);
  // A killed enemy is removed 3 s after the hit.
  level.Seconds(3.1f);
  EXPECT_EQ(!targetRef, c.targetGone) << "target destroyed";
}

INSTANTIATE_TEST_SUITE_P(
    Hits, WeaponsHits,
    ::testing::Values(
        HitCase{"hammer_rock", 1, "items/Rock", nullptr, 0, false, false, true, false},
        HitCase{"fireball_rock", 2, "items/Rock", nullptr, 100, true, true, false, true},
        // A name says nothing: a rock a level calls "RedFlame" burns like any rock.
        HitCase{"fireball_rock_named_flame", 2, "items/Rock", "RedFlame", 100, true, true, false,
                true},
        HitCase{"hammer_enemy", 1, "items/Enemy", nullptr, 50, true, true, false, false},
        HitCase{"fireball_enemy", 2, "items/Enemy", nullptr, 50, true, true, false, false},
        HitCase{"hammer_snail", 1, "enemies/Snail", nullptr, 50, true, true, false, false},
        HitCase{"hammer_boss_body", 1, "enemies/Boss1", nullptr, 0, false, false, true, false},
        HitCase{"fireball_boss_body", 2, "enemies/Boss1", nullptr, 0, false, true, false, false},
        HitCase{"hammer_red_flame", 1, "items/RedFlame", nullptr, 0, false, false, false, false},
        HitCase{"fireball_snake_spit", 2, "enemies/SnakeProjectile", nullptr, 0, false, false,
                false, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The fireball has only about 1.2 units to go, roughly 0.37 s at 3.2 units per second. That is
// well before it would come down, so the edge and not the floor removes it.
TEST(WeaponsView, AThrowToTheLeftGoesAtTheViewsLeftEdge) {
  Level level;
  level.Ground(-5, 20);
  level.Player({-0.5f, 0});  // the camera sits at x = 1; its left edge near x = -1.67
  level.Frame();
  level.Hold(eng::Key::Left);
  level.Frame();
  level.Release(eng::Key::Left);
  level.Frame();
  game::Run().projectileNo = game::Weapon::Fireball;
  game::Run().controls.shoot = true;
  level.Frame();
  auto ref = eng::MakeRef(FirstProjectile(level));
  ASSERT_TRUE(ref);
  // Viewport point (0, 0) is the lower left corner of the view.
  float left = eng::Camera::main()->ViewportToWorld({0, 0}).x;
  float lastX = 0;
  while (ref) {
    // Keeps the last position seen before the projectile goes. One frame of flight is about 0.05
    // units, within the tolerance of 0.1 on both sides.
    lastX = ref->position().x;
    level.Frame();
  }
  EXPECT_LT(lastX, left + 0.1f) << "removed at the edge, not before";
  EXPECT_GT(lastX, left - 0.1f) << "removed as soon as it passed the edge";
}

// The hammer lies at x = 3, out of the player's reach, so it can only vanish because a weapon is
// held, not because it was touched.
TEST(WeaponsPickups, AHammerPickupVanishesOnceAWeaponIsHeld) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  auto hammer = eng::MakeRef(level.Spawn("items/HammerPickup", {3, 0.1f}));
  level.Frames(3);
  ASSERT_TRUE(hammer) << "no weapon held: it stays";
  level.Spawn("items/FireballPickup", level.playerObject().position());
  int frames = 0;
  // Stops in the very frame the fireball is taken, so the check on the hammer below is about that
  // same frame. The limit of 5 keeps a failed pickup from looping for ever.
  while (game::Run().projectileNo == game::Weapon::None && frames < 5) {
    level.Frame();
    ++frames;
  }
  ASSERT_EQ(game::Run().projectileNo, game::Weapon::Fireball);
  EXPECT_FALSE(hammer) << "gone in the frame the weapon was taken";
}

// Reads the rules straight from the renamed object, with no player or throw involved. They match
// the tables: a hammer passes through a flame, walking into it ends in RedDeath, and touching it
// on a skateboard pays 200.
TEST(WeaponsPickups, AFlameKeepsItsRulesUnderALevelsOwnName) {
  Level level;
  auto* flame = level.Spawn("items/RedFlame", {0, 0});
  ASSERT_TRUE(flame);
  flame->setName("Flame (3)");
  level.Frame();
  EXPECT_EQ(flame->name(), "Flame (3)") << "an object keeps the name its level gives it";
  const game::ContactRules rules = game::ContactRulesOf(*flame);
  EXPECT_EQ(rules.projectileHit, game::ProjectileHit::PassesThrough);
  EXPECT_EQ(rules.deathTrigger, "redDeath");
  EXPECT_EQ(rules.touchPoints, 200);
}

// Unlike a living player without a weapon, a dead one leaves the request alone. The hammer is in
// hand, so a missing weapon cannot be the reason that nothing is thrown.
TEST(WeaponsThrow, ADeadPlayerThrowsNothingAndKeepsATouchRequest) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  game::Run().projectileNo = game::Weapon::Hammer;
  game::Run().vitalityCount = 0;
  level.Frame();
  ASSERT_TRUE(game::Run().isDead);
  game::Run().controls.shoot = true;
  level.Frames(3);
  EXPECT_EQ(level.world().CountWithTag("Projectile"), 0);
  EXPECT_TRUE(game::Run().controls.shoot);
}

}  // namespace
