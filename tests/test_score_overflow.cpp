// Score and lives near the largest int: sums stop there instead of wrapping round to negative
// numbers (a stored score can be anything a save file holds).
#include <limits>
#include <string>

#include "game/core/SaturatingAdd.h"
#include "game/world/Flower.h"
#include "test_vitality_level.h"

namespace {

using game::PlayerController;
constexpr int kMax = std::numeric_limits<int>::max();

TEST(ScoreOverflow, FruitOnAHugeSavedScoreStopsAtTheLargestScore) {
  struct Case {
    const char* what;
    int scoreBefore;
    const char* fruit;
    bool doubled;
    int scoreAfter;
  };
  const Case cases[] = {
      {"fits", 2147483000, "items/Grapes", true, 2147483400},
      {"one past the top", kMax - 199, "items/Grapes", false, kMax},
      {"doubled past the top", kMax - 100, "items/Grapes", true, kMax},
      {"already at the top", kMax, "items/Apple", false, kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vitality_test::Level level;
    level.Ground(-5, 20);
    level.Player({0, 0});
    level.Frame();
    game::Flower::doublePoints = c.doubled;
    PlayerController::score = c.scoreBefore;
    ASSERT_TRUE(level.Spawn(c.fruit, level.playerObject().position()));
    level.Frames(3);
    EXPECT_EQ(PlayerController::score, c.scoreAfter);
    game::Flower::doublePoints = false;
  }
}

TEST(ScoreOverflow, SumsSaturateBothWays) {
  struct Case {
    int a, b, sum;
  };
  const Case cases[] = {
      {kMax, 1, kMax},  // an extra life on the largest count of lives
      {kMax - 5, 3, kMax - 2},
      {-2147483000, -1000, std::numeric_limits<int>::min()},
      {-1, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(game::SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

}  // namespace
