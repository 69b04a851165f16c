// Faults found playing the items test level: throws that sank through painted ground, and fruit
// labels hidden behind the hero.
#include "game/core/Controls.h"
#include "game/core/RunState.h"
#include "test_vitality_level.h"

namespace {

using game::Controls;
using game::PlayerController;
using vitality_test::Level;

// Painted ground as the level loader builds it: untagged boxes on the layer "Ground", one per
// tile row, each a tile (0.2) tall.
void PaintedGround(Level& level, float left, float right) {
  for (int row = 0; row < 3; ++row)
    level.Box("Ground tiles", {(left + right) / 2, -0.1f - 0.2f * float(row)}, {right - left, 0.2f},
              "Ground", "");
}

TEST(ItemsThrow, AThrowStopsOnPaintedGround) {
  for (int weapon : {1, 2}) {
    SCOPED_TRACE(weapon == 1 ? "hammer" : "fireball");
    Level level;
    PaintedGround(level, -5, 20);
    level.Player({0, 0});
    level.Frames(2);
    ASSERT_TRUE(level.playerObject().Get<game::Controller2D>()->collisions.below)
        << "the painted rows hold the player";
    game::Run().projectileNo = game::Weapon{weapon};
    game::Run().controls.shoot = true;
    level.Frame();
    auto ref = eng::MakeRef(level.world().FindWithTag("Projectile"));
    ASSERT_TRUE(ref);
    // It comes down on the floor within the view and is gone shortly after, never sinking in.
    float lowest = ref->position().y;
    for (int i = 0; i < 90 && ref; ++i) {
      lowest = std::min(lowest, ref->position().y);
      level.Frame();
    }
    EXPECT_FALSE(ref) << "still flying 1.5 s after the throw";
    EXPECT_GT(lowest, -0.2f) << "it sank into the ground";
  }
}

TEST(ItemsThrow, AThrowFromTheFeetSkimsTheFloorItStartsIn) {
  // The hero's origin is at its feet, so a throw starts 0.05 above the floor, its circle already
  // dipping into the top row of tiles: that floor must not stop it at once.
  for (const char* weapon : {"items/ThrownHammer", "items/ThrownFireball"}) {
    SCOPED_TRACE(weapon);
    Level level;
    PaintedGround(level, -5, 20);
    level.Player({0, 0});
    level.Frames(2);
    auto ref = eng::MakeRef(level.Spawn(weapon, {0, 0.05f}));
    ASSERT_TRUE(ref);
    float farthest = 0;
    for (int i = 0; i < 90 && ref; ++i) {
      farthest = ref->position().x;
      EXPECT_GT(ref->position().y, -0.1f) << "sank into the ground";
      level.Frame();
    }
    EXPECT_GT(farthest, 0.8f) << "it flew on over the floor";
    EXPECT_FALSE(ref) << "and stopped where it came down";
  }
}

TEST(ItemsFruit, TheScoreLabelDrawsOverTheHero) {
  Level level;
  auto* hero = level.Spawn("player/Player", {50, 5});
  ASSERT_TRUE(hero);
  const int heroOrder = hero->Get<eng::SpriteRenderer>()->sortingOrder;
  for (const char* fruit : {"items/Apple", "items/Orange", "items/Grapes"}) {
    auto* o = level.Spawn(fruit, {40, 5});
    ASSERT_TRUE(o);
    // The label replaces the fruit's sprite in its own renderer, right where the hero stands.
    EXPECT_GT(o->Get<eng::SpriteRenderer>()->sortingOrder, heroOrder) << fruit;
  }
}

}  // namespace
