// Eggs from the outside: what each egg releases for every weapon held under both ways of breaking
// it, the kicks from the side and from above, the delay before a fresh egg can be kicked, eggs
// falling through one-way platforms, and the hidden egg zone.
#include <string>
#include <vector>

#include "game/core/RunState.h"
#include "game/world/Egg.h"
#include "game/world/EggSpawn.h"
#include "game/world/Ring.h"
#include "test_vitality_level.h"

namespace {

using eng::Vec2;
using game::EggRule;
using game::PlayerController;
using vitality_test::Level;

// The objects an egg can release, by the name their templates give them.
const std::vector<std::string> kReleased = {
    "HammerPickup", "FireballPickup", "SkateboardPickup", "Fairy", "Milk", "Ring", "Flower",
    "Key",          "ExtraLife",      "Eggplant"};

// What came out of the egg: one of kReleased, "nothing", or a list when more than one came out.
std::string Released(Level& level) {
  std::string out;
  for (const auto& name : kReleased)
    for (int i = level.Count(name.c_str()); i > 0; --i)
      out += (out.empty() ? "" : "+") + name;
  return out.empty() ? "nothing" : out;
}

// A thrown weapon as the egg sees it: tagged "Projectile", a small trigger on a moving body.
eng::GameObject* Shot(Level& level, Vec2 at) {
  auto* o = level.world().CreateObject("Shot");
  o->setTag("Projectile");
  o->setLayer(level.Layer("Items"));
  o->setPosition(at);
  o->Add<eng::Rigidbody>()->setType(eng::BodyType::Kinematic);
  auto* c = o->Add<eng::CircleCollider>();
  c->radius = 0.05f;
  c->setTrigger(true);
  return o;
}

game::Egg* SpawnEgg(Level& level, Vec2 at, const char* flag) {
  auto* o = level.Spawn("world/Egg", at);
  auto* egg = o->Get<game::Egg>();
  const std::string f = flag;
  game::EggFlags::Each(
      [&](const char* name, bool game::EggFlags::*member) { egg->contents.*member = f == name; });
  return egg;
}

struct ContentCase {
  const char* flag;  // "" for an egg with no flag
  int weapon;
  bool skating;
  int rings;
  const char* shot;     // released by two shots
  const char* landing;  // released when it lands after a kick
};

// The whole table: every flag with every weapon, and the rows that read skating and the rings.
const ContentCase kContent[] = {
    {"projectile", 0, false, 0, "HammerPickup", "HammerPickup"},
    {"projectile", 1, false, 0, "FireballPickup", "FireballPickup"},
    {"projectile", 2, false, 0, "nothing", "nothing"},
    {"skateboard", 0, false, 0, "HammerPickup", "HammerPickup"},
    {"skateboard", 1, false, 0, "SkateboardPickup", "SkateboardPickup"},
    {"skateboard", 2, false, 0, "SkateboardPickup", "SkateboardPickup"},
    {"skateboard", 1, true, 0, "Milk", nullptr},
    {"skateboard", 2, true, 0, "Milk", nullptr},
    {"skateboard", 0, true, 0, "HammerPickup", nullptr},
    {"theFairy", 0, false, 0, "Fairy", "HammerPickup"},
    {"theFairy", 1, false, 0, "Fairy", "Fairy"},
    {"theFairy", 2, false, 0, "Fairy", "Fairy"},
    {"bottle", 0, false, 0, "HammerPickup", "HammerPickup"},
    {"bottle", 1, false, 0, "Milk", "Milk"},
    {"bottle", 2, false, 0, "Milk", "Milk"},
    {"theRing", 0, false, 0, "Milk", "Milk"},
    {"theRing", 1, false, 0, "FireballPickup", "FireballPickup"},
    {"theRing", 2, false, 0, "Ring", "Ring"},
    {"theRing", 2, false, 2, "Ring", "Ring"},
    {"theRing", 2, false, 3, "ExtraLife", "ExtraLife"},
    {"theRing", 1, false, 3, "FireballPickup", "FireballPickup"},
    {"theFlower", 0, false, 0, "HammerPickup", "HammerPickup"},
    {"theFlower", 1, false, 0, "Flower", "Flower"},
    {"theFlower", 2, false, 0, "Flower", "Flower"},
    {"theKey", 0, false, 0, "Key", "Key"},
    {"theKey", 1, false, 0, "Key", "Key"},
    {"theKey", 2, false, 0, "Key", "Key"},
    {"theEggplant", 0, false, 0, "Eggplant", "Eggplant"},
    {"theEggplant", 1, false, 0, "Eggplant", "Eggplant"},
    {"theEggplant", 2, false, 0, "Eggplant", "Eggplant"},
    {"", 0, false, 0, "nothing", "nothing"},
    {"", 2, false, 0, "nothing", "nothing"},
    // Any other weapon number reads as the fireball.
    {"projectile", 7, false, 0, "nothing", "nothing"},
};

std::string CaseName(const ContentCase& c) {
  return std::string(*c.flag ? c.flag : "none") + " weapon " + std::to_string(c.weapon) +
         (c.skating ? " skating" : "") + (c.rings ? " rings " + std::to_string(c.rings) : "");
}

// The run state the egg reads, set after the player's first frame (which loads the weapon).
void Holding(const ContentCase& c) {
  game::Run().projectileNo = game::Weapon{c.weapon};
  game::Run().skating = c.skating;
  game::Run().flags.ringCount = c.rings;
}

TEST(WorldEgg, TwoShotsCrackThenBreakIt) {
  for (const ContentCase& c : kContent) {
    SCOPED_TRACE(CaseName(c));
    Level level;
    level.Ground(-5, 20);
    level.Player({-3, 0});
    level.Frame();
    Holding(c);
    auto* egg = SpawnEgg(level, {1, 0}, c.flag);
    auto eggRef = eng::MakeRef(&egg->gameObject());
    level.Seconds(0.3f);
    auto shot = eng::MakeRef(Shot(level, {1, 0.12f}));
    level.Frames(3);
    EXPECT_FALSE(shot) << "the shot is used up";
    ASSERT_TRUE(eggRef);
    EXPECT_TRUE(egg->isCracked()) << "the first shot cracks it";
    EXPECT_EQ(Released(level), "nothing");
    Shot(level, {1, 0.12f});
    level.Frames(3);
    EXPECT_FALSE(eggRef) << "the second shot breaks it";
    EXPECT_EQ(Released(level), c.shot);
  }
}

TEST(WorldEgg, AKickedEggReleasesWhereItLands) {
  for (const ContentCase& c : kContent) {
    if (!c.landing) continue;  // a skating player cannot stop to watch the egg land
    SCOPED_TRACE(CaseName(c));
    Level level;
    level.Ground(-5, 20);
    level.Player({0, 0});
    level.Frame();
    Holding(c);
    auto* egg = SpawnEgg(level, {0.5f, 0}, c.flag);
    auto eggRef = eng::MakeRef(&egg->gameObject());
    level.Seconds(0.3f);
    // Walk into it from the left, then stand still and let it fly off and land.
    level.Hold(eng::Key::Right);
    for (int i = 0; i < 60 && !egg->kicked(); ++i)
      level.Frame();
    level.Release(eng::Key::Right);
    ASSERT_TRUE(egg->kicked());
    float highest = egg->gameObject().position().y;
    for (int i = 0; i < 120 && eggRef; ++i) {
      highest = std::max(highest, egg->gameObject().position().y);
      level.Frame();
    }
    EXPECT_FALSE(eggRef) << "broken when it came down";
    EXPECT_GT(highest, 0.15f) << "it flew before it landed";
    EXPECT_EQ(Released(level), c.landing);
  }
}

TEST(WorldEgg, KickFromTheSideOrFromAbove) {
  struct Case {
    const char* name;
    float playerDx;    // player's x minus the egg's
    float playerFeet;  // player's feet above the egg's base
    float vx, vy;      // the egg's speed right after the kick (force × 0.02 s / mass 1)
  };
  const Case cases[] = {
      {"from the left", -0.15f, 0, 1.8f, 2.4f},
      {"from the right", 0.15f, 0, -1.8f, 2.4f},
      {"at the same x", 0, 0, 1.8f, 2.4f},
      {"from above", 0.05f, 0.15f, 0, 2.4f},
      {"feet below the top margin", 0.05f, 0.08f, -1.8f, 2.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    level.Ground(-5, 20);
    auto* egg = SpawnEgg(level, {2, 0}, "theKey");
    auto* player = level.Player({-3, 0});
    level.Seconds(0.3f);
    ASSERT_FALSE(egg->kicked());
    const Vec2 at = egg->gameObject().position();
    // The egg's box starts 0.02 above its base; its top is at 0.22.
    player->gameObject().setPosition({at.x + c.playerDx, at.y + c.playerFeet + 0.2f});
    for (int i = 0; i < 3 && !egg->kicked(); ++i)
      level.Frame();
    ASSERT_TRUE(egg->kicked());
    level.Frame();
    const Vec2 v = egg->gameObject().Get<eng::Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, c.vx, 1e-3);
    EXPECT_NEAR(v.y, c.vy, 0.25f) << "one push of 120 up (less a step or two of gravity)";
    EXPECT_GT(v.y, 2.0f);
    EXPECT_FALSE(egg->gameObject().Get<eng::BoxCollider>()->enabled()) << "kicked only once";
  }
}

// A kicked egg that flies into a wall bounces off its side and breaks only where it comes down.
TEST(WorldEgg, AKickedEggDoesNotBreakOnTheSideOfAWall) {
  struct Case {
    const char* name;
    float bottom, top;  // of the wall, above the floor
    float gap;          // from the egg's centre to the wall's face
    float landsAt;      // the height it comes down on
  };
  const Case cases[] = {
      {"a wall standing on the floor", 0, 1, 0.3f, 0},
      {"a wall standing on the floor, close", 0, 1, 0.15f, 0},
      {"a block in the air", 0.12f, 1, 0.3f, 0},
      {"a low step it flies onto", 0, 0.1f, 0.3f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    level.Ground(-5, 20);
    auto* egg = SpawnEgg(level, {2, 0}, "theKey");
    auto eggRef = eng::MakeRef(&egg->gameObject());
    level.Box("Wall", {2 + c.gap + 0.25f, (c.bottom + c.top) / 2}, {0.5f, c.top - c.bottom},
              "Ground", "Ground");
    auto* player = level.Player({-3, 0});
    level.Seconds(0.3f);
    player->gameObject().setPosition({1.85f, 0.2f});
    for (int i = 0; i < 3 && !egg->kicked(); ++i)
      level.Frame();
    ASSERT_TRUE(egg->kicked());
    player->gameObject().setPosition({-3, 0});
    Vec2 last = egg->gameObject().position();
    for (int i = 0; i < 180 && eggRef; ++i) {
      last = egg->gameObject().position();
      level.Frame();
    }
    ASSERT_FALSE(eggRef) << "it broke in the end";
    EXPECT_LT(last.y, c.landsAt + 0.06f) << "on coming down, not against the wall at x " << last.x;
    EXPECT_EQ(Released(level), "Key");
  }
}

TEST(WorldEgg, AFreshEggCannotBeKickedForItsFirstFifthOfASecond) {
  Level level;
  level.Ground(-5, 20);
  level.Player({1, 0});
  level.Frame();
  auto* egg = SpawnEgg(level, {1, 0}, "theKey");
  level.Seconds(0.15f);
  EXPECT_FALSE(egg->kicked()) << "the player stands in it, but its box is still off";
  level.Seconds(0.1f);
  EXPECT_TRUE(egg->kicked()) << "kicked as soon as the box comes on";
}

TEST(WorldEgg, EggsFallThroughOneWayPlatforms) {
  Level level;
  level.Ground(-5, 20);
  level.Box("Plank", {2, 0.5f}, {1, 0.1f}, "Ground", "Platform");
  level.Player({-3, 0});
  auto* egg = SpawnEgg(level, {2, 1}, "theKey");
  level.Seconds(1.5f);
  EXPECT_NEAR(egg->gameObject().position().y, 0, 0.02f) << "on the ground under the plank";
}

TEST(WorldEggSpawn, RevealsItsEggOnlyAfterStandingInsideThenLeavingTheGround) {
  struct Case {
    const char* name;
    bool standsFirst;  // lands on the ground inside the zone before jumping
    bool revealed;
  };
  for (const Case& c : {Case{"stood inside, then jumped", true, true},
                        Case{"passed through in the air", false, false}}) {
    SCOPED_TRACE(c.name);
    Level level;
    level.Ground(-5, 20);
    auto* egg = SpawnEgg(level, {2, 0}, "theKey");
    auto* zone = level.Spawn("world/EggSpawn", {2, 0.3f});
    zone->Get<game::EggSpawn>()->egg = eng::MakeRef(&egg->gameObject());  // before its start
    auto* player = level.Player({-2, 0});
    level.Frames(2);
    EXPECT_FALSE(egg->gameObject().activeSelf()) << "hidden at the start";
    if (c.standsFirst) {
      player->gameObject().setPosition({2.1f, 0.2f});
      level.Frames(3);
      level.Hold(eng::Key::Space);
      level.Frame();
      level.Release(eng::Key::Space);
      level.Seconds(0.5f);
    } else {
      // In at the top of a jump, out again before landing.
      player->gameObject().setPosition({1.7f, 0.5f});
      game::Run().velocity = {1.5f, 1, 0};
      for (int i = 0; i < 20; ++i) {
        level.Frame();
        player->gameObject().setPosition(player->gameObject().position() + Vec2{0.04f, 0});
      }
      player->gameObject().setPosition({5, 0.2f});
      level.Seconds(0.5f);
    }
    EXPECT_EQ(egg->gameObject().activeSelf(), c.revealed);
    EXPECT_EQ(zone->Get<game::EggSpawn>()->fired(), c.revealed);
  }
}

TEST(WorldEggSpawn, TheHiddenEggWaitsWherePlaced) {
  Level level;
  level.Ground(-5, 20);
  auto* egg = SpawnEgg(level, {3.5f, 0.6f}, "theKey");
  auto* zone = level.Spawn("world/EggSpawn", {3.5f, 0.3f});
  zone->Get<game::EggSpawn>()->egg = eng::MakeRef(&egg->gameObject());
  level.Player({-2, 0});
  level.Seconds(2);
  ASSERT_FALSE(egg->gameObject().activeSelf());
  EXPECT_NEAR(egg->gameObject().position().y, 0.6f, 1e-4) << "hidden, it does not fall";
  EXPECT_NEAR(egg->gameObject().position().x, 3.5f, 1e-4);
}

TEST(WorldEggSpawn, TheHiddenZoneSwallowsShots) {
  Level level;
  level.Ground(-5, 20);
  auto* egg = SpawnEgg(level, {2, 0}, "theKey");
  auto* zone = level.Spawn("world/EggSpawn", {2, 0.3f});
  zone->Get<game::EggSpawn>()->egg = eng::MakeRef(&egg->gameObject());
  level.Player({-2, 0});
  level.Frames(2);
  auto shot = eng::MakeRef(Shot(level, {2, 0.3f}));
  level.Frames(2);
  EXPECT_FALSE(shot);
  EXPECT_FALSE(egg->gameObject().activeSelf());
}

}  // namespace
