// The enemy base and the ground enemies from the outside: waking at the view's right edge, the
// shell and the points per hit, the death throw, the snail's steps, the snake's one spit and the
// spit's flight.
#include <cmath>
#include <map>
#include <string>

#include "game/core/RunState.h"
#include "game/enemies/EnemyTrace.h"
#include "game/enemies/Pig.h"
#include "game/enemies/Snail.h"
#include "game/enemies/Snake.h"
#include "game/enemies/SnakeProjectile.h"
#include "support/expected_log.h"
#include "test_enemies_level.h"

#include <nlohmann/json.hpp>

namespace {

using enemies_test::EnemyLevel;
using eng::Vec2;
using game::PlayerController;

// --- waking ---

struct WakeCase {
  // One position of the pig against the view's right edge, and whether it should wake there.
  const char* name;
  // When true, the left edge reaching the view is enough to wake the enemy. When false, the whole
  // box has to be inside.
  bool enterMinBounds;
  float leftEdgeFromView;  // the collider's left edge minus the view's right edge
  bool awake;
};

class EnemiesWake : public ::testing::TestWithParam<WakeCase> {};

// Puts the pig's left edge at a chosen distance from the view's right edge. At -0.05 the 0.22 wide
// box has 0.05 inside and 0.17 outside, so enterMinBounds decides. At -0.25 the whole box is
// inside with 0.03 to spare.
TEST_P(EnemiesWake, AnEnemyWakesWhenItsEdgeReachesTheViewsRightEdge) {
  const WakeCase& c = GetParam();
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({0, 0.2f});
  const float width = 0.22f;  // the pig's box
  const float right = level.ViewRight();
  auto* pig = level.Enemy<game::Pig>("enemies/Pig", {right + c.leftEdgeFromView + width / 2, 0});
  ASSERT_TRUE(pig);
  // A speed that shows within ten frames, so that a change of position tells an awake pig from a
  // sleeping one.
  pig->moveSpeed = 1;
  pig->enterMinBounds = c.enterMinBounds;
  const float x0 = pig->gameObject().position().x;
  level.Frames(10);
  EXPECT_EQ(pig->allowMovement, c.awake);
  EXPECT_EQ(pig->gameObject().position().x < x0, c.awake) << "a sleeping pig stays put";
  if (c.awake) {
    // Seen once, it stays awake after the view has moved away to the left.
    level.Camera().setPosition({-10, 0.8f});
    level.Frame();
    EXPECT_TRUE(pig->allowMovement);
  }
}

// The last row has the left edge exactly on the view's edge and expects the pig to wake, so the
// comparison has to include equality.
INSTANTIATE_TEST_SUITE_P(Edges, EnemiesWake,
                         ::testing::Values(WakeCase{"left_edge_in_view", true, -0.05f, true},
                                           WakeCase{"left_edge_in_view_whole_box_needed", false,
                                                    -0.05f, false},
                                           WakeCase{"whole_box_in_view", false, -0.25f, true},
                                           WakeCase{"left_edge_beyond_view", true, 0.05f, false},
                                           WakeCase{"left_edge_on_view_edge", true, 0.0f, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- shell, points, death ---

TEST(EnemiesDeath, AShellTakesTheFirstHitAndEachHitScoresFifty) {
  // Uses a real player, because the hits come from hammers thrown through the shoot control rather
  // than from a hit box placed by the test.
  EnemyLevel level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  auto* snail = level.Enemy<game::Snail>("enemies/Snail", {0.6f, 0.2f});
  ASSERT_TRUE(snail);
  snail->hasShell = true;
  // A snail that doesn't step stays in the path of both throws.
  snail->moveSpeed = 0;
  // Tells whether the object still exists after the removal, when the plain snail pointer may no
  // longer be used.
  auto ref = eng::MakeRef(&snail->gameObject());
  game::Run().projectileNo = game::Weapon::Hammer;
  game::Run().score = 0;
  // Throws and waits for the hit.
  auto throwAndWait = [&](int scoreBefore) {
    // A hit is recognised by the score leaving its old value. After 60 frames without one the wait
    // gives up and the score check after the call fails.
    game::Run().controls.shoot = true;
    for (int i = 0; i < 60 && game::Run().score == scoreBefore; ++i)
      level.Frame();
  };
  throwAndWait(0);
  EXPECT_EQ(game::Run().score, 50) << "the shell hit scores";
  EXPECT_FALSE(snail->hasShell);
  EXPECT_FALSE(snail->dead()) << "the shell took the hit";
  EXPECT_TRUE(snail->collider->enabled());
  level.Seconds(0.3f);
  throwAndWait(50);
  EXPECT_EQ(game::Run().score, 100) << "the killing hit scores too";
  EXPECT_TRUE(snail->dead());
  EXPECT_FALSE(snail->collider->enabled()) << "a dying enemy touches nothing more";
  EXPECT_TRUE(snail->anim->IsInState("Death"));
  // Waits 2.9 s and then 0.15 s more, which puts the 3 s removal between the two checks.
  level.Seconds(2.9f);
  EXPECT_TRUE(ref) << "still there before 3 s";
  level.Seconds(0.15f);
  EXPECT_FALSE(ref) << "removed 3 s after the killing hit";
}

// One position of the player and one pair of throw settings, with the velocity and scale expected
// from them after the death.
struct ThrowCase {
  const char* name;
  float playerX;  // the enemy stands at x = 1
  bool onlyY;
  bool reverseScale;
  Vec2 velocity;  // after the push's physics step (mass 1, gravity over that step)
  Vec2 scale;
};

class EnemiesDeathThrow : public ::testing::TestWithParam<ThrowCase> {};

// Kills a snail in the air at x = 1 and reads its velocity one frame after the death, once the
// push has gone through a physics step.
TEST_P(EnemiesDeathThrow, ThrownUpAndAwayFromThePlayer) {
  const ThrowCase& c = GetParam();
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({c.playerX, 0.2f});
  auto* snail = level.Enemy<game::Snail>("enemies/Snail", {1, 1});
  ASSERT_TRUE(snail);
  snail->moveSpeed = 0;
  snail->deathJumpOnlyY = c.onlyY;
  snail->reverseLocalScale = c.reverseScale;
  // A prop on the snail vanishes at once with the death.
  auto prop = eng::MakeRef(level.world().CreateObject("Prop", &snail->gameObject()));
  level.Frame();
  level.HitAt({1, 1.05f});
  level.Frame();
  ASSERT_TRUE(snail->dead());
  EXPECT_FALSE(prop) << "children go with the death";
  level.Frame();
  const Vec2 v = snail->rb->velocity();
  // With the player at the same x the horizontal distance is zero, and dividing by it to find a
  // direction would give NaN. This check names that failure directly.
  EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
  EXPECT_NEAR(v.x, c.velocity.x, 0.02f);
  // One physics step of 0.02 s takes about 0.196 off the upward speed, so 2 becomes about 1.80 and
  // 3 about 2.80.
  EXPECT_NEAR(v.y, c.velocity.y - 9.81f * 0.02f, 0.05f);
  EXPECT_EQ(snail->gameObject().localScale().x, c.scale.x);
  EXPECT_EQ(snail->gameObject().localScale().y, c.scale.y);
}

// The sideways speed points away from the player, and straight_up trades it for more height. With
// reverseScale set, only the row with the player on the left expects a flipped scale.
INSTANTIATE_TEST_SUITE_P(
    Sides, EnemiesDeathThrow,
    ::testing::Values(ThrowCase{"player_left", 0, false, false, {1.4f, 2}, {1, 1}},
                      ThrowCase{"player_right", 2, false, false, {-1.4f, 2}, {1, 1}},
                      ThrowCase{"straight_up", 0, true, false, {0, 3}, {1, 1}},
                      ThrowCase{"player_left_mirrored", 0, false, true, {1.4f, 2}, {-1, -1}},
                      ThrowCase{"player_right_mirrored", 2, false, true, {-1.4f, 2}, {1, 1}},
                      // Exactly above: the player counts as on the right, never NaN.
                      ThrowCase{"player_at_same_x", 1, false, true, {-1.4f, 2}, {1, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

// --- snail ---

TEST(EnemiesSnail, StepsOneMoveSpeedLeftEveryOneAndAHalfSecondsUntilDeath) {
  // With a moveSpeed of 1 the snail goes from x = 2 to 1 in the first frame and to 0 after 1.5 s.
  // The checks at about 1.45 s and 1.55 s enclose the second step.
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({-1, 0.2f});
  auto* snail = level.Enemy<game::Snail>("enemies/Snail", {2, 0});
  ASSERT_TRUE(snail);
  snail->moveSpeed = 1;
  // Keeps the death throw vertical, so that any change in x after the death could only come from
  // another step.
  snail->deathJumpOnlyY = true;
  level.Frame();
  EXPECT_FLOAT_EQ(snail->gameObject().position().x, 1) << "the first step at once";
  level.Seconds(1.45f);
  EXPECT_FLOAT_EQ(snail->gameObject().position().x, 1) << "a jump, not a glide";
  level.Seconds(0.1f);
  EXPECT_FLOAT_EQ(snail->gameObject().position().x, 0) << "the next step after 1.5 s";
  level.HitAt(snail->gameObject().position() + Vec2{0, 0.08f});
  level.Frames(2);
  ASSERT_TRUE(snail->dead());
  const float x = snail->gameObject().position().x;
  level.Seconds(2);
  EXPECT_NEAR(snail->gameObject().position().x, x, 1e-4) << "no steps after death";
}

// --- snake ---

TEST(EnemiesSnake, SpitsOnceAndOnlyWhileThePlayerHoldsTheHammer) {
  // Holds each weapon for 20 frames. The first spit comes at weapon 1 in the third round, and the
  // second time that weapon is held must not add another. The whole run takes 2 s, less than the
  // spit's 8 s, so the count can't hide a second spit behind a vanished first one.
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({-1, 0.2f});
  auto* snake = level.Enemy<game::Snake>("enemies/Snake", {2, 0});
  ASSERT_TRUE(snake);
  const int weapons[] = {0, 2, 1, 2, 1, 0};
  const int spitsAfter[] = {0, 0, 1, 1, 1, 1};
  for (int i = 0; i < 6; ++i) {
    game::Run().projectileNo = game::Weapon{weapons[i]};
    level.Frames(20);
    EXPECT_EQ(level.Count("SnakeProjectile"), spitsAfter[i]) << "holding weapon " << weapons[i];
  }
  EXPECT_TRUE(snake->hasFired());
}

// The waits add up to 2 s at the position check, where 2 - 0.75 * 2 gives x = 0.5, beyond the wall
// that spans 1.4 to 1.6. They reach 7.8 s at the last check that it exists and 8.05 s when it must
// be gone.
TEST(EnemiesSnake, TheSpitWavesLeftThroughWallsAndIsGoneAfterEightSeconds) {
  EnemyLevel level;
  level.Ground(-5, 20);
  level.Box("Wall", {1.5f, 0.5f}, {0.2f, 1}, "Ground", "Ground");
  auto* spit = level.Enemy<game::SnakeProjectile>("enemies/SnakeProjectile", {2, 0.5f});
  ASSERT_TRUE(spit);
  auto ref = eng::MakeRef(&spit->gameObject());
  level.Frame();
  EXPECT_EQ(spit->gameObject().name(), "SnakeProjectile");
  // Its first swing is upwards: for 0.3 s directionY rises from 0.1 at 4 a second.
  level.Seconds(0.2f);
  EXPECT_NEAR(spit->flight().directionY, 0.1f + 4 * 0.2f, 0.08f);
  level.Seconds(0.4f);
  EXPECT_LT(spit->flight().directionY, 0.5f) << "reversed after 0.3 s";
  level.Seconds(1.4f);
  EXPECT_NEAR(spit->gameObject().position().x, 2 - 0.75f * 2, 0.05f)
      << "0.75 a second to the left, through the wall";
  EXPECT_NEAR(spit->gameObject().position().y, 0.5f, 0.3f) << "a wave about its line";
  level.Seconds(5.8f);
  EXPECT_TRUE(ref);
  level.Seconds(0.25f);
  EXPECT_FALSE(ref) << "gone after 8 s";
}

TEST(EnemiesContactRules, AMisspeltProjectileHitIsRefusedByName) {
  EnemyLevel level;
  // Registers a template that exists only in this test, with a value the field doesn't accept. The
  // build has to fail, and the message has to name the component, the field, the accepted values
  // and the one given.
  level.runtime.assets().AddTemplate("BadSnail", nlohmann::json::parse(R"({"name": "Snail",
      "components": [{"type": "Snail", "projectileHit": "explodes"}]})"));
  std::string error;
  EXPECT_FALSE(level.world().builder()->BuildTemplate(level.world(), "BadSnail", &error));
  EXPECT_NE(error.find("Snail.projectileHit: expected \"kills\", \"passes\" or \"bounces\", "
                       "got \"explodes\""),
            std::string::npos)
      << error;
}

// --- trace ---

TEST(EnemiesTrace, TheTraceShowsKindPositionAliveAndActivated) {
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({-1, 0.2f});
  auto* snail = level.Enemy<game::Snail>("enemies/Snail", {2, 0});
  auto* far = level.Enemy<game::Snail>("enemies/Snail", {9, 0});
  ASSERT_TRUE(snail && far);
  level.Frame();
  // The near snail has taken its first step by now, so the hit is aimed one moveSpeed to the left
  // of where it was spawned.
  level.HitAt({2 - snail->moveSpeed, 0.08f});
  level.Frames(2);
  nlohmann::json line;
  game::TraceEnemies(level.world(), line);
  ASSERT_EQ(line["enemies"].size(), 2u);
  for (const auto& e : line["enemies"]) {
    EXPECT_EQ(e["kind"], "Snail");
    // Tells the two snails apart by position. The near one woke and was killed, while the one at x
    // = 9 lies beyond the view and is still alive and asleep.
    const bool near = e["position"][0].get<float>() < 5;
    EXPECT_EQ(e["alive"], !near);
    EXPECT_EQ(e["activated"], near);
  }
}

TEST(EnemiesTrace, EachKindWritesItsOwnStateAndPlainRulesStayOut) {
  // Declared before the level, so it is already there when the boss is spawned without a canvas
  // and a platform.
  test_support::ExpectedLog bossAlone({"no SaveManager on \"Canvas\"", "platform is not set"});
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({-1, 0.2f});
  for (const char* templ : {"enemies/Frog", "enemies/Coyote", "items/RedFlame", "items/Enemy",
                            "world/Icicle", "enemies/Boss1"})
    ASSERT_TRUE(level.Spawn(templ, {2, 0.3f})) << templ;
  level.Frame();
  nlohmann::json line;
  game::TraceEnemies(level.world(), line);
  // Keeps one entry per kind, so the order in which the trace lists the enemies doesn't matter.
  std::map<std::string, nlohmann::json> byKind;
  for (const auto& e : line["enemies"])
    byKind[e["kind"].get<std::string>()] = e;
  // The boss's body and the icicle carry plain rules: the boss and the world traces show them.
  EXPECT_EQ(byKind.size(), 5u) << line.dump();
  for (const char* kind : {"Frog", "Coyote", "FireNameCheck", "EnemyController", "BossHead"})
    EXPECT_EQ(byKind.count(kind), 1u) << kind << " in " << line.dump();
  const nlohmann::json& frog = byKind["Frog"];
  EXPECT_EQ(frog["jumped"], false);
  EXPECT_EQ(frog["landings"].get<int>(), 0) << "it stands on the ground from its first step";
  EXPECT_EQ(frog["hasShell"], true);
  const nlohmann::json& coyote = byKind["Coyote"];
  EXPECT_EQ(coyote["activated"], false) << "hidden until the player passes its marker";
  EXPECT_EQ(coyote["damaged"], false);
  EXPECT_FALSE(coyote.contains("hasShell"));
  EXPECT_EQ(byKind["FireNameCheck"]["alive"], true);
  EXPECT_EQ(byKind["FireNameCheck"]["activated"], true);
  EXPECT_FALSE(byKind["FireNameCheck"].contains("hasShell"));
  EXPECT_EQ(byKind["EnemyController"]["activated"], false) << "a plain enemy never wakes";
}

}  // namespace

// Drags the camera's edge from x = -1 to almost 2 in 1.5 s, straight across the enemy at 0.5. If
// the two collided, the enemy would be carried along and end far from where it rested.
TEST(EnemiesViewEdge, TheViewsLeftEdgeSweepsNoEnemyAlong) {
  // The wall the camera keeps at the view's left edge is the player's alone: an enemy left behind
  // stays where it is instead of being pushed after the player.
  EnemyLevel level;
  level.Ground(-5, 20);
  level.StandIn({3, 0.2f});
  eng::GameObject* enemy = level.Spawn("enemies/Octopus", {0.5f, 0.07f});  // a dynamic body
  eng::GameObject* edge = level.Spawn("player/CameraCollider", {-1, 0.8f});
  ASSERT_TRUE(enemy && edge);
  // Gives the dynamic body time to settle before its resting place is taken as the reference.
  level.Frames(10);
  const float restX = enemy->position().x;
  for (int i = 0; i < 90; ++i) {
    edge->setLocalPosition({-1 + 3 * float(i) / 90, 0.8f});
    level.Frame();
  }
  EXPECT_NEAR(enemy->position().x, restX, 0.01f) << "the view's edge pushed the enemy";
}
