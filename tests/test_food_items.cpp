// Fruit, milk and the eggplant from the outside: points and vitality, hidden fruit, a full meter,
// and the eggplant's faster drain.
#include <string>

#include "game/core/RunState.h"
#include "game/world/Eggplant.h"
#include "game/world/Fruits.h"
#include "test_vitality_level.h"

namespace {

using game::PlayerController;
using vitality_test::Level;

// Spawns food beside or on a player in a small built level, steps the game, and checks score,
// vitality and the item's own object. The shared run state carries the effects: a test sets
// vitality, score or flags there, lets the item act for some frames and reads them back. Items
// that destroy themselves are watched through a reference made with eng::MakeRef, which turns
// false once the object is gone. The order matters throughout: the level and player come first,
// then the run state a case needs, and then the frames in which the item reacts.
struct FruitCase {
  const char* name;
  const char* templ;
  bool doubled;
  int vitalityBefore;
  int points;
  int vitalityAfter;
  const char* label;  // the sprite shown after collection
};

class FoodFruit : public ::testing::TestWithParam<FruitCase> {};

TEST_P(FoodFruit, PointsVitalityAndLabel) {
  const FruitCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  game::Run().flags.doublePoints = c.doubled;
  game::Run().vitalityCount = c.vitalityBefore;
  game::Run().score = 0;
  auto* fruit = level.Spawn(c.templ, level.playerObject().position());
  ASSERT_TRUE(fruit);
  // The raw pointer cannot tell that the fruit has been destroyed; the reference can, so it is
  // asserted before each later stretch that uses the pointer.
  auto ref = eng::MakeRef(fruit);
  level.Frames(3);
  EXPECT_EQ(game::Run().score, c.points);
  EXPECT_EQ(game::Run().vitalityCount, c.vitalityAfter);
  ASSERT_TRUE(ref);
  EXPECT_EQ(fruit->Get<eng::SpriteRenderer>()->sprite->name, c.label);
  float y = fruit->position().y;
  level.Seconds(0.25f);
  ASSERT_TRUE(ref);
  EXPECT_NEAR(fruit->position().y - y, 0.25f, 0.02f) << "the label rises 1 unit a second";
  // With the 3 frames and the 0.25 s before it, this passes the 0.5 s after which the fruit is
  // gone.
  level.Seconds(0.3f);
  EXPECT_FALSE(ref) << "gone 0.5 s after collection";
  EXPECT_EQ(game::Run().score, c.points) << "scored once";
}

// The limit is on the vitality before eating, not on the result: grapes at 15 still add their full
// 3 and reach 18, while an apple at 16 adds nothing yet still scores. Doubling changes the points
// and the label but not the vitality, so a doubled apple shows "100" and adds 1.
INSTANTIATE_TEST_SUITE_P(
    Values, FoodFruit,
    ::testing::Values(FruitCase{"apple", "items/Apple", false, 11, 50, 12, "50"},
                      FruitCase{"orange", "items/Orange", false, 11, 100, 13, "100"},
                      FruitCase{"grapes", "items/Grapes", false, 11, 200, 14, "200"},
                      FruitCase{"grapes_at_15_reach_18", "items/Grapes", false, 15, 200, 18, "200"},
                      FruitCase{"nothing_added_from_16", "items/Apple", false, 16, 50, 16, "50"},
                      FruitCase{"apple_doubled", "items/Apple", true, 11, 100, 12, "100"},
                      FruitCase{"orange_doubled", "items/Orange", true, 11, 200, 13, "200"},
                      FruitCase{"grapes_doubled", "items/Grapes", true, 11, 400, 14, "400"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FoodFruitHidden, ShowsNearThePlayerThenBlinksOut) {
  Level level;
  level.Ground(-5, 20);
  auto* fruit = level.Spawn("items/Orange", {3, 0.3f});
  ASSERT_TRUE(fruit);
  // Changed before the fruit has had a frame; the value tests above leave this field as the
  // template has it.
  fruit->Get<game::Fruits>()->dontDestroy = false;
  auto* renderer = fruit->Get<eng::SpriteRenderer>();
  auto* box = fruit->Get<eng::BoxCollider>();
  level.Player({0, 0});
  level.Frames(2);
  EXPECT_FALSE(renderer->enabled()) << "hidden at the start";
  EXPECT_FALSE(box->enabled());
  // Walk up to 0.9 of it, never touching it.
  level.playerObject().setPosition({2.1f, 0.2f});
  level.Frames(2);
  EXPECT_TRUE(renderer->enabled()) << "shown with the player within a unit";
  EXPECT_TRUE(box->enabled());
  // Five units away, so from here on the fruit stays visible by its timer and not because the
  // player is near.
  level.playerObject().setPosition({-2, 0.2f});
  level.Seconds(1.4f);
  EXPECT_TRUE(renderer->enabled()) << "shown for 1.5 s";
  // About 1.9 s after it appeared the sprite may be on or off in its blink, so only the collider
  // is checked.
  level.Seconds(0.5f);
  EXPECT_TRUE(box->enabled()) << "still collectable while it blinks";
  level.Seconds(1.5f);
  EXPECT_FALSE(renderer->enabled()) << "expired";
  EXPECT_FALSE(box->enabled());
  // It stays in the scene, hidden for good.
  level.playerObject().setPosition({2.9f, 0.2f});
  int score = game::Run().score;
  level.Seconds(2);
  EXPECT_FALSE(renderer->enabled());
  EXPECT_EQ(game::Run().score, score) << "an expired fruit cannot be collected";
  EXPECT_EQ(level.Count("Orange"), 1);
}

// Milk sets the meter to 16 rather than adding to it, so 18 comes down to 16 and 1 goes straight
// up to it.
TEST(FoodMilk, FillsTheMeterToSixteen) {
  for (int before : {1, 11, 16, 18}) {
    Level level;
    level.Ground(-5, 20);
    level.Player({0, 0});
    level.Frame();
    game::Run().vitalityCount = before;
    game::Run().score = 0;
    auto ref = eng::MakeRef(level.Spawn("items/Milk", level.playerObject().position()));
    level.Frames(2);
    EXPECT_EQ(game::Run().vitalityCount, 16) << "from " << before;
    EXPECT_EQ(game::Run().score, 0) << "milk scores nothing";
    ASSERT_TRUE(ref);
    // The sprite goes off on collection, but the object itself lives on for another half second.
    EXPECT_FALSE(ref->Get<eng::SpriteRenderer>()->enabled());
    level.Seconds(0.55f);
    EXPECT_FALSE(ref) << "gone 0.5 s later";
  }
}

TEST(FoodEggplant, ClingsAndDrainsEverySecond) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  auto* eggplant = level.Spawn("items/Eggplant", {1, 1});
  ASSERT_TRUE(eggplant);
  level.Frame();
  EXPECT_TRUE(game::Run().flags.lockPlayer);
  EXPECT_TRUE(game::Run().eggplantActive);
  EXPECT_EQ(eggplant->name(), "Eggplant");
  EXPECT_EQ(eggplant->parent(), &level.playerObject());
  level.Seconds(1.5f);
  EXPECT_NEAR(eggplant->localPosition().x, -0.2f, 1e-4) << "it sits behind the player";
  EXPECT_NEAR(eggplant->localPosition().y, 0.2f, 1e-4);
  // Units lost from the player's start: the first after 3 s, then one a second until vitality
  // is below 4, when it lets go and the drain is back to every 3 s.
  auto ref = eng::MakeRef(eggplant);
  std::vector<float> lostAt;
  int count = game::Run().vitalityCount;
  // The player has already lived through one frame before the spawn, one after it and the 1.5 s,
  // and the drain is timed from the player's start.
  float t = 1.5f + 2 * vitality_test::kFrame;
  float letGoAt = -1;
  // The tenth loss is due at about 14 s (3, then 4 to 11 one second apart, then 14), so the limit
  // of 30 s only ends a run in which the drain has stopped.
  while (lostAt.size() < 10 && t < 30) {
    level.Frame();
    t += vitality_test::kFrame;
    if (game::Run().vitalityCount < count) lostAt.push_back(t);
    count = game::Run().vitalityCount;
    // Read in the same frame as the vitality, so that letGoAt can be compared directly with the
    // time of the loss that caused it.
    if (letGoAt < 0 && !game::Run().flags.lockPlayer) letGoAt = t;
  }
  ASSERT_EQ(lostAt.size(), 10u);
  EXPECT_NEAR(lostAt[0], 3, 0.05f);
  // Covers the second to the eighth loss. The eighth takes vitality from 4 to 3 and frees the
  // player; the gaps after it are checked separately.
  for (int i = 1; i < 8; ++i)
    EXPECT_NEAR(lostAt[i] - lostAt[i - 1], 1, 0.05f) << "unit " << i + 1;
  EXPECT_NEAR(letGoAt, lostAt[7], 1e-4) << "let go when vitality fell to 3";
  EXPECT_FALSE(game::Run().eggplantActive);
  EXPECT_NEAR(lostAt[8] - lostAt[7], 1, 0.05f) << "the timer already set runs out first";
  EXPECT_NEAR(lostAt[9] - lostAt[8], 3, 0.05f) << "3 s between units again";
  ASSERT_TRUE(ref);
  EXPECT_EQ(eggplant->parent(), nullptr) << "flying off on its own";
  // Waits only for what is left of the 5 s: let go at about 10 s and now at about 14 s, that is 10
  // + 5.1 - 14 = 1.1 s more.
  level.Seconds(letGoAt + 5.1f - t);
  EXPECT_FALSE(ref) << "destroyed 5 s after it flew off";
}

TEST(FoodEggplant, LetsGoAtOnceWhenVitalityIsAlreadyLow) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  // Already below the limit of 4, so the eggplant has no reason to hold on. It must be set before
  // the spawn, as the very next frame decides.
  game::Run().vitalityCount = 3;
  auto* eggplant = level.Spawn("items/Eggplant", {1, 1});
  level.Frame();
  EXPECT_FALSE(game::Run().flags.lockPlayer) << "let go in its first frame";
  EXPECT_EQ(eggplant->parent(), &level.playerObject()) << "still with the player in that frame";
  // Taken while the eggplant is still attached, as the starting height for the flight that begins
  // in the next frame.
  eng::Vec2 before = eggplant->position();
  level.Frame();
  EXPECT_EQ(eggplant->parent(), nullptr);
  EXPECT_GT(eggplant->position().y, before.y) << "flying off";
}

TEST(FoodEggplant, ShowsItsLabelAndRisesWhenTheLevelIsCleared) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frame();
  auto* eggplant = level.Spawn("items/Eggplant", {0.5f, 0.5f});
  level.Seconds(1);
  game::Run().levelCleared = true;
  // Two frames let the eggplant react to the cleared level before its position is taken; half a
  // second later it should be 0.5 higher, a rise of 1 unit a second.
  level.Frames(2);
  eng::Vec2 before = eggplant->position();
  level.Seconds(0.5f);
  EXPECT_EQ(eggplant->Get<eng::SpriteRenderer>()->sprite->name, "5000");
  EXPECT_NEAR(eggplant->position().y - before.y, 0.5f, 0.02f);
  EXPECT_NEAR(eggplant->position().x, before.x, 1e-4) << "straight up";
  EXPECT_TRUE(level.world().FindByName("Eggplant")) << "the exit still finds it";
}

}  // namespace
