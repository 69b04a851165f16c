// Hazards and props from the outside: the icicle's drop ray and its shattering, the boulder that
// rolls in when the view reaches it, the spring's launch once per touch, and the splash.
#include <string>
#include <vector>

#include "game/core/RunState.h"
#include "game/world/Boulder.h"
#include "game/world/Icicle.h"
#include "game/world/Jumper.h"
#include "game/world/WaterSplash.h"
#include "test_vitality_level.h"

namespace {

using eng::Vec2;
using game::PlayerController;
using vitality_test::Level;

TEST(WorldIcicle, DropsOnlyWhenItsRayFindsThePlayer) {
  struct Case {
    const char* name;
    Vec2 feet;  // the player's, the icicle hanging at (2, 3)
    bool drops;
  };
  // The ray starts at (1.85, 3.2) and reaches down to y = -1.8.
  const Case cases[] = {
      {"right below", {1.9f, 0}, true},
      {"just reaching the ray", {1.94f, 0}, true},
      {"centred under it: the ray passes on its left", {2, 0}, false},
      {"beside the ray", {2.2f, 0}, false},
      {"head 5.05 below the ray's start", {1.9f, -2.25f}, false},
      {"head 4.9 below the ray's start", {1.9f, -2.1f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    level.Ground(-5, 20, c.feet.y);
    auto* icicle = level.Spawn("world/Icicle", {2, 3})->Get<game::Icicle>();
    level.Player(c.feet);
    level.Seconds(0.3f);
    EXPECT_EQ(icicle->falling(), c.drops);
    EXPECT_EQ(icicle->gameObject().position().y < 3, c.drops);
    EXPECT_EQ(icicle->gameObject().name(), "Icicle");
  }
}

TEST(WorldIcicle, ShattersOnTheGroundOrWhenShot) {
  for (bool shot : {false, true}) {
    SCOPED_TRACE(shot ? "shot while hanging" : "fell to the ground");
    Level level;
    level.Ground(-5, 20);
    auto* o = level.Spawn("world/Icicle", {2, 1.2f});
    auto* icicle = o->Get<game::Icicle>();
    auto ref = eng::MakeRef(o);
    level.Player(shot ? Vec2{-2, 0} : Vec2{1.9f, 0});
    if (!shot) level.playerObject().setLocalScale({1, 1});
    level.Frame();
    if (shot) {
      auto* s = level.world().CreateObject("Shot");
      s->setTag("Projectile");
      s->setPosition({2, 1.1f});
      s->Add<eng::Rigidbody>()->setType(eng::BodyType::Kinematic);
      s->Add<eng::CircleCollider>()->setTrigger(true);
    } else {
      // Out of its way once it falls, so it meets the ground.
      level.Frames(2);
      level.playerObject().setPosition({-2, 0.2f});
    }
    for (int i = 0; i < 120 && !icicle->shattered(); ++i)
      level.Frame();
    ASSERT_TRUE(icicle->shattered());
    const Vec2 at = o->position();
    EXPECT_NEAR(at.y, shot ? 1.2f : 0.18f, shot ? 1e-4f : 0.05f) << "in place, or on the ground";
    EXPECT_EQ(o->Get<eng::SpriteRenderer>()->sprite->name, "icicle_cracked");
    EXPECT_FALSE(o->Get<eng::BoxCollider>()->enabled());
    level.Seconds(0.3f);
    EXPECT_NEAR(o->position().y, at.y, 1e-4) << "frozen";
    level.Seconds(0.25f);
    EXPECT_FALSE(ref) << "gone 0.5 s later";
  }
}

TEST(WorldBoulder, RollsInWhenTheViewReachesItAndKeepsRolling) {
  Level level;
  level.Ground(-20, 40);
  // The test camera sits at x = 1: the view's right edge is at 1 + 1.5 × 16/9.
  auto* camera = level.world().FindWithTag("MainCamera");
  const float right = camera->Get<eng::Camera>()->ViewportToWorld({1, 1}).x;
  auto* o = level.Spawn("world/Boulder", {right + 0.14f + 0.3f, 0.14f});
  auto* boulder = o->Get<game::Boulder>();
  level.Seconds(1);
  EXPECT_FALSE(boulder->rolling());
  EXPECT_NEAR(o->position().x, right + 0.44f, 1e-3) << "still, out of view";
  camera->setPosition(camera->position() + Vec2{0.31f, 0});
  level.Frames(2);
  EXPECT_TRUE(boulder->rolling()) << "its left edge reached the view";
  float x = o->position().x;
  float highest = o->position().y;
  camera->setPosition({-50, 0.8f});  // leaving the view does not stop it
  for (int i = 0; i < 120; ++i) {
    level.Frame();
    highest = std::max(highest, o->position().y);
  }
  EXPECT_NEAR(o->position().x - x, -0.75f * 2, 0.02f) << "0.75 units a second to the left";
  EXPECT_GT(highest, 0.14f + 0.02f) << "hopping on the ground";
  EXPECT_EQ(o->name(), "Boulder");
}

TEST(WorldSpring, LaunchesOncePerTouchThenReloads) {
  // Either may step first in a frame; a player falling fast lands on the top before it goes.
  for (bool springFirst : {false, true}) {
    SCOPED_TRACE(springFirst ? "the spring steps first" : "the player steps first");
    Level level;
    level.Ground(-5, 20);
    eng::GameObject* o = nullptr;
    if (springFirst) o = level.Spawn("world/Jumper", {2, 0});
    level.Player({2, 0.6f});
    if (!springFirst) o = level.Spawn("world/Jumper", {2, 0});
    auto* spring = o->Get<game::Jumper>();
    level.Frame();
    ASSERT_TRUE(spring->loaded());
    // Falling onto it: the top goes, the feet cross the top line and the player is thrown up.
    float launchedAt = -1;
    for (int i = 0; i < 60 && launchedAt < 0; ++i) {
      level.Frame();
      if (!spring->loaded()) launchedAt = game::Run().velocity.y;
    }
    ASSERT_FALSE(spring->loaded()) << "released";
    // Seen after the frame: exactly 5.1 when the spring stepped last, one step of gravity less
    // when the player's own step followed.
    EXPECT_NEAR(launchedAt, springFirst ? 5.1f - 11.2f / 60 : 5.1f, 1e-4);
    EXPECT_FALSE(o->GetChild(0)->Get<eng::BoxCollider>()->enabled()) << "its top is off";
    // Up and away and down again: the next touch reloads it and launches nothing.
    float highest = 0;
    bool reloaded = false;
    for (int i = 0; i < 120 && !reloaded; ++i) {
      level.Frame();
      highest = std::max(highest, level.playerObject().position().y);
      reloaded = spring->loaded();
      if (reloaded) {
        EXPECT_LT(game::Run().velocity.y, 5.1f) << "no second launch";
      }
    }
    EXPECT_GT(highest, 1.0f) << "the launch carried the player up";
    ASSERT_TRUE(reloaded);
    EXPECT_TRUE(o->GetChild(0)->Get<eng::BoxCollider>()->enabled());
    // Standing across its line: no further reaction while the line stays crossed.
    level.Seconds(1);
    EXPECT_TRUE(spring->loaded());
  }
}

TEST(WorldWaterSplash, SplashesWhenThePlayerFallsIn) {
  Level level;
  level.Ground(-5, 20, -1);
  auto* water = level.Spawn("world/WaterSplash", {2, -0.2f});
  level.Player({2, 0.5f});
  auto* source = water->Get<eng::AudioSource>();
  bool splashed = false;
  for (int i = 0; i < 60 && !splashed; ++i) {
    level.Frame();
    splashed = source->isPlaying();
  }
  EXPECT_TRUE(splashed);
}

// The surface rolls: each pool width shows its two wave frames in turn, 0.4 s each, the picture
// and the trace agreeing; pools of one level roll together.
TEST(WorldWaterSplash, TheSurfaceRollsInStepWithTheClock) {
  Level level;
  level.Ground(-5, 20, -1);
  struct Pool {
    const char* templ;
    const char* wave0;
    const char* wave1;
    game::WaterSplash* pool = nullptr;
  };
  Pool pools[] = {{"world/WaterSplash", "water_0", "water_1"},
                  {"world/WaterSplash16", "water16_0", "water16_1"},
                  {"world/WaterSplash18", "water18_0", "water18_1"}};
  float x = 0;
  for (Pool& p : pools) {
    eng::GameObject* o = level.Spawn(p.templ, {x += 2, -0.2f});
    ASSERT_TRUE(o) << p.templ;
    p.pool = o->Get<game::WaterSplash>();
  }
  level.Frame();
  std::vector<int> shown;
  for (int i = 0; i < 60; ++i) {
    level.Frame();
    for (const Pool& p : pools) {
      const int f = p.pool->surfaceFrame();
      EXPECT_EQ(f, pools[0].pool->surfaceFrame()) << "together, frame " << i;
      const auto* art = p.pool->gameObject().Get<eng::SpriteRenderer>()->sprite;
      ASSERT_TRUE(art);
      EXPECT_EQ(art->name, f ? p.wave1 : p.wave0) << p.templ << ", frame " << i;
    }
    shown.push_back(pools[0].pool->surfaceFrame());
  }
  // One second: frames change every 24 steps, so 2 or 3 changes, never two in a row.
  int changes = 0;
  for (std::size_t i = 1; i < shown.size(); ++i)
    if (shown[i] != shown[i - 1]) {
      ++changes;
      EXPECT_TRUE(i < 2 || shown[i - 1] == shown[i - 2]) << "a wave frame shows more than one step";
    }
  EXPECT_GE(changes, 2);
  EXPECT_LE(changes, 3);
}

}  // namespace
