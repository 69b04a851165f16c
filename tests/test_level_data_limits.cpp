// Level data that no behaviour can use as it is: each value is held to what works, with one log
// line that names the object and the field, and nothing it touches ever turns non-finite.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "engine/platform/Log.h"
#include "game/core/RunState.h"
#include "game/enemies/BossHead.h"
#include "game/enemies/Snail.h"
#include "game/world/MovingPlatform.h"
#include "game/world/PlatformCreator.h"
#include "test_enemies_level.h"

namespace {

using enemies_test::EnemyLevel;
using eng::Vec2;

struct LimitCase {
  const char* name;
  // Places the object with its bad field before its first frame; returns it.
  std::function<eng::GameObject*(EnemyLevel&)> place;
  const char* logged;  // in the one log line, after the object's name
  // Runs the level on and checks what came of it.
  std::function<void(EnemyLevel&, eng::GameObject&)> check;
};

// A path of 2 units at speed 1 without waiting, so one way takes about two seconds and the checks
// see the platform reach its end.
eng::GameObject* Platform(EnemyLevel& level, float ease) {
  auto* o = level.Spawn("world/MovingPlatform", {0, 0.5f});
  auto* p = o->Get<game::MovingPlatform>();
  p->localWaypoints = {{0, 0, 0}, {2, 0, 0}};
  p->speed = 1;
  p->waitTime = 0;
  p->easeAmount = ease;
  return o;
}

eng::GameObject* Snail(EnemyLevel& level, float speed) {
  level.StandIn({0.5f, 0.2f});
  auto* o = level.Spawn("enemies/Snail", {1, 0.001f});
  o->Get<game::Snail>()->moveSpeed = speed;
  return o;
}

eng::GameObject* Creator(EnemyLevel& level, float delay) {
  auto* o = level.Spawn("world/PlatformCreator", {2, -1});
  o->Get<game::PlatformCreator>()->delay = delay;
  return o;
}

// The head, which carries the field.
eng::GameObject* BossWithLife(EnemyLevel& level, int life) {
  // The boss's first child is the head. It is returned instead of the boss because the log line
  // must name the object that has the bad field.
  auto* head = level.Spawn("enemies/Boss1", {2.5f, 0.3f})->GetChild(0);
  head->Get<game::BossHead>()->life = life;
  return head;
}

void Finite(Vec2 p) {
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << ", " << p.y;
}

void EasedPlatformStaysFinite(EnemyLevel& level, eng::GameObject& o) {
  float farthest = 0;
  for (int i = 0; i < 300; ++i) {
    level.Frame();
    // Checked after every frame, because a position could turn non-finite and be put right again
    // before the end.
    Finite(o.position());
    farthest = std::max(farthest, o.position().x);
  }
  EXPECT_GT(farthest, 1.99f) << "it still travels its path";
  // Too large an ease is lowered to the maximum, unlike NaN, which becomes 0.
  EXPECT_EQ(o.Get<game::MovingPlatform>()->easeAmount, game::MovingPlatform::kMaxEase);
}

void SnailStaysFinite(EnemyLevel& level, eng::GameObject& o) {
  for (int i = 0; i < 240; ++i) {
    level.Frame();
    Finite(o.position());
  }
  // The absolute value covers both directions, and the comparison also fails if the speed is NaN.
  EXPECT_LE(std::fabs(o.Get<game::Snail>()->moveSpeed), game::EnemyController::kMaxMoveSpeed);
}

void CreatorKeepsItsPace(EnemyLevel& level, eng::GameObject& o) {
  level.Seconds(1);
  // One platform at the start and ten more in a second make 11. At least 2 shows that the creator
  // goes on working and isn't simply switched off.
  EXPECT_LE(o.childCount(), 11) << "at most one platform each tenth of a second";
  EXPECT_GE(o.childCount(), 2);
}

void HeadTakesOneHit(EnemyLevel& level, eng::GameObject& head) {
  // A life of 0 or less could count as already beaten. Three seconds without a hit show that it
  // doesn't, and that the value was raised to 1.
  level.Seconds(3);
  EXPECT_FALSE(game::Run().flags.bossHeadDead) << "the fight does not end before it starts";
  EXPECT_EQ(head.Get<game::BossHead>()->life, 1) << "one hit ends it";
}

// Each row's text holds the field and the bad value as the log prints them, so 3e38f is looked for
// as 3e+38.
const LimitCase kCases[] = {
    {"ease_200", [](EnemyLevel& l) { return Platform(l, 200); }, "MovingPlatform.easeAmount 200",
     EasedPlatformStaysFinite},
    {"ease_nan", [](EnemyLevel& l) { return Platform(l, NAN); }, "MovingPlatform.easeAmount NaN",
     [](EnemyLevel& level, eng::GameObject& o) {
       level.Seconds(1);
       Finite(o.position());
       EXPECT_EQ(o.Get<game::MovingPlatform>()->easeAmount, 0) << "a straight line";
     }},
    {"rays_1e6",
     [](EnemyLevel& l) {
       // An ease of 0 is valid, which leaves the ray count as the only bad field.
       auto* o = Platform(l, 0);
       o->Get<game::MovingPlatform>()->verticalRayCount = 1000000;
       return o;
     },
     "MovingPlatform.verticalRayCount 1000000",
     [](EnemyLevel& level, eng::GameObject& o) {
       level.Frame();
       EXPECT_EQ(o.Get<game::MovingPlatform>()->verticalRayCount,
                 game::RaycastController::kMaxRayCount);
     }},
    {"snail_fast_left", [](EnemyLevel& l) { return Snail(l, 3e38f); }, "Snail.moveSpeed 3e+38",
     SnailStaysFinite},
    {"snail_fast_right", [](EnemyLevel& l) { return Snail(l, -3e38f); }, "Snail.moveSpeed -3e+38",
     SnailStaysFinite},
    {"creator_delay_0", [](EnemyLevel& l) { return Creator(l, 0); }, "PlatformCreator.delay 0",
     CreatorKeepsItsPace},
    {"creator_delay_negative", [](EnemyLevel& l) { return Creator(l, -1); },
     "PlatformCreator.delay -1", CreatorKeepsItsPace},
    {"boss_life_0", [](EnemyLevel& l) { return BossWithLife(l, 0); }, "BossHead.life 0",
     HeadTakesOneHit},
    {"boss_life_negative", [](EnemyLevel& l) { return BossWithLife(l, -5); }, "BossHead.life -5",
     HeadTakesOneHit},
};

class LevelDataLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LevelDataLimits, HeldToWhatWorksWithOneLogLine) {
  const LimitCase& c = GetParam();
  // Capturing starts before the level is built, so a line logged while the object is spawned
  // counts too.
  eng::LogCapture log;
  EnemyLevel level;
  level.Ground(-20, 40);
  eng::GameObject* o = c.place(level);
  ASSERT_TRUE(o);
  // The object must outlive its check, since its name is read from it afterwards.
  c.check(level, *o);
  int lines = 0;
  for (const std::string& line : log.Lines())
    if (line.find(c.logged) != std::string::npos) {
      ++lines;
      EXPECT_NE(line.find("\"" + o->name() + "\""), std::string::npos) << line;
    }
  // Exactly one, although the checks run up to 300 frames: the value is corrected once and not
  // reported again every frame. Log lines about anything else are ignored.
  EXPECT_EQ(lines, 1) << "one line naming " << c.logged;
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Fields, LevelDataLimits, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
