#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/TiledMap.h"
#include "levelcheck/LevelCheck.h"

namespace {

const std::string kDir = std::string(TIDELARK_TEST_DIR) + "/data/levelcheck/";

levelcheck::Options DefaultOptions() {
  std::string error;
  auto food =
      levelcheck::FoodFromTemplates(std::string(TIDELARK_SOURCE_ASSETS) + "/templates", &error);
  EXPECT_TRUE(food) << error;
  levelcheck::Options options;
  if (food) options.food = *food;
  options.templateDir = kDir + "templates";
  return options;
}

levelcheck::Report Check(const std::string& name) {
  std::string error;
  auto map = eng::LoadTiledMap(kDir + name + ".tmj", &error);
  EXPECT_TRUE(map) << error;
  if (!map) return {};
  return levelcheck::CheckLevel(*map, DefaultOptions());
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines)
    s += l + "\n";
  return s;
}

TEST(LevelCheck, GoodMapPasses) {
  auto report = Check("good");
  EXPECT_TRUE(report.Ok()) << Joined(report.faults);
  ASSERT_TRUE(report.budget);
  // 18 units at 1 unit/s: five drain steps from 11 (the sixth would fall at the exit), no food.
  EXPECT_EQ(report.budget->lowest, 6);
  EXPECT_DOUBLE_EQ(report.budget->lowestX, 16);
  EXPECT_FALSE(report.budget->runsOut);
}

struct FaultCase {
  const char* map;
  std::vector<const char*> lines;  // one expected fault each, as substrings
};

class LevelCheckFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(LevelCheckFaults, EachFaultGivesItsLine) {
  const FaultCase& c = GetParam();
  auto report = Check(c.map);
  ASSERT_EQ(report.faults.size(), c.lines.size()) << Joined(report.faults);
  for (size_t i = 0; i < c.lines.size(); ++i)
    EXPECT_NE(report.faults[i].find(c.lines[i]), std::string::npos)
        << "expected \"" << c.lines[i] << "\" in: " << report.faults[i];
}

INSTANTIATE_TEST_SUITE_P(
    LevelCheck, LevelCheckFaults,
    testing::Values(
        FaultCase{"no_player", {"no player: add an object of class \"player/Player\""}},
        FaultCase{"no_camera_target", {"no camera target"}}, FaultCase{"no_exit", {"no exit"}},
        FaultCase{"no_manager", {"no checkpoint manager"}},
        FaultCase{"slot_missing",
                  {"childs has no entry for slot 2 (checkPointNo 3)",
                   "targetYPos has no entry for slot 2 (checkPointNo 3)"}},
        FaultCase{"number_without_slot",
                  {"\"Check2\" (flow/Checkpoint): checkPointNo 1 has no start slot"}},
        FaultCase{"pit_without_borders",
                  {"pit from x 8.00 to 9.00: no \"Borders\" trigger below it"}},
        FaultCase{"track_gap",
                  {"guide track: no \"SelfCollision\" within 2 units below the camera "
                   "path from x 10.0"}},
        FaultCase{
            "hud_incomplete",
            {"HUD: no object named \"LifeIcon\"", "\"VitalityMeter\" has 15 of its 16 segments"}},
        FaultCase{"budget_starved", {"vitality budget: the meter runs out at x 34.00 (33.0 s"}}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.map); });

TEST(LevelCheck, FoodCarriesTheWalkAndMilkFillsTheMeter) {
  auto report = Check("budget_fed");
  EXPECT_TRUE(report.Ok()) << Joined(report.faults);
  ASSERT_TRUE(report.budget);
  // 58 s: 19 drain steps; three grapes (+3) and an apple (+1) on the way leave 11 + 10 - 19.
  EXPECT_EQ(report.budget->lowest, 2);
  EXPECT_DOUBLE_EQ(report.budget->lowestX, 58);

  // With milk at x 20 the meter is set to 16 there, whatever it held.
  std::string error;
  auto map = eng::LoadTiledMap(kDir + "budget_starved.tmj", &error);
  ASSERT_TRUE(map) << error;
  eng::TiledObject milk;
  milk.id = 900;
  milk.type = "items/Milk";
  milk.shape = eng::TiledShape::Point;
  milk.x = 21 * 80;
  milk.y = 180;
  map->layers[0].objects.push_back(milk);
  report = levelcheck::CheckLevel(*map, DefaultOptions());
  EXPECT_TRUE(report.Ok()) << Joined(report.faults);
  // Six steps before the milk (11 -> 5), then 16 - 13 over the last 38 s.
  ASSERT_TRUE(report.budget);
  EXPECT_EQ(report.budget->lowest, 3);
}

TEST(LevelCheck, FruitAddsNothingOnANearlyFullMeter) {
  std::string error;
  auto map = eng::LoadTiledMap(kDir + "good.tmj", &error);
  ASSERT_TRUE(map) << error;
  // Milk, then apples before the first drain step: 16 stays 16, so the walk ends at 16 - 5
  // (with the apples counted it would be 18 - 5, without the milk 13 - 5).
  for (int i = 0; i < 3; ++i) {
    eng::TiledObject o;
    o.id = 900 + i;
    o.type = i == 0 ? "items/Milk" : "items/Apple";
    o.shape = eng::TiledShape::Point;
    o.x = 88 + i * 8;
    o.y = 180;
    map->layers[0].objects.push_back(o);
  }
  levelcheck::Options options = DefaultOptions();
  options.templateDir.clear();
  auto report = levelcheck::CheckLevel(*map, options);
  ASSERT_TRUE(report.budget);
  EXPECT_EQ(report.budget->lowest, 11);
}

TEST(LevelCheck, EveryRockOnTheWayCostsAKnock) {
  std::string error;
  auto map = eng::LoadTiledMap(kDir + "good.tmj", &error);
  ASSERT_TRUE(map) << error;
  int id = 900;
  auto rock = [&](double pixelX) {
    eng::TiledObject o;
    o.id = id++;
    o.type = "items/Rock";
    o.shape = eng::TiledShape::Point;
    o.x = pixelX;
    o.y = 180;
    map->layers[0].objects.push_back(o);
  };
  // Two rocks before the first drain step, so 11 - 4 - 5.
  rock(88);
  rock(96);
  auto report = levelcheck::CheckLevel(*map, DefaultOptions());
  EXPECT_TRUE(report.Ok()) << Joined(report.faults);
  ASSERT_TRUE(report.budget);
  EXPECT_EQ(report.budget->lowest, 2);
  // Three more near the exit run the meter out.
  for (int i = 0; i < 3; ++i)
    rock(1240 + i * 8);
  report = levelcheck::CheckLevel(*map, DefaultOptions());
  ASSERT_TRUE(report.budget);
  EXPECT_TRUE(report.budget->runsOut) << "lowest " << report.budget->lowest;
}

TEST(LevelCheck, RunningIntoARockCostsVitalityAndABoulderDoesNot) {
  std::string error;
  auto map = eng::LoadTiledMap(kDir + "good.tmj", &error);
  ASSERT_TRUE(map) << error;
  // On the walk of "good" (lowest 6 with no food): two rocks take 2 each; a boulder kills rather
  // than tackles, and a rock past the exit is never reached.
  const struct {
    const char* type;
    double x;  // map pixels
  } things[] = {
      {"items/Rock", 400}, {"world/PotRock", 800}, {"world/Boulder", 1000}, {"items/Rock", 1600}};
  for (int i = 0; i < 4; ++i) {
    eng::TiledObject o;
    o.id = 900 + i;
    o.type = things[i].type;
    o.shape = eng::TiledShape::Point;
    o.x = things[i].x;
    o.y = 180;
    map->layers[0].objects.push_back(o);
  }
  levelcheck::Options options = DefaultOptions();
  options.templateDir = std::string(TIDELARK_SOURCE_ASSETS) + "/templates";
  auto report = levelcheck::CheckLevel(*map, options);
  ASSERT_TRUE(report.budget);
  EXPECT_EQ(report.budget->lowest, 2);
}

TEST(LevelCheck, TheFoodIsWhatTheGamesTemplatesMakeIt) {
  std::string error;
  auto food =
      levelcheck::FoodFromTemplates(std::string(TIDELARK_SOURCE_ASSETS) + "/templates", &error);
  ASSERT_TRUE(food) << error;
  // Each fruit by the points label its template shows; milk fills the meter.
  struct Case {
    const char* templ;
    int add;
    std::optional<int> set;
  };
  for (Case c : {Case{"items/Apple", 1, {}}, Case{"items/Orange", 2, {}},
                 Case{"items/Grapes", 3, {}}, Case{"items/Milk", 0, 16}}) {
    auto it = food->byClass.find(c.templ);
    ASSERT_NE(it, food->byClass.end()) << c.templ << " is food";
    EXPECT_EQ(it->second.add, c.add) << c.templ;
    EXPECT_EQ(it->second.set, c.set) << c.templ;
  }
  // Running into an obstacle is a knock that costs vitality; a boulder kills instead.
  for (const char* rock : {"items/Rock", "world/PotRock"}) {
    auto it = food->byClass.find(rock);
    ASSERT_NE(it, food->byClass.end()) << rock << " costs a knock";
    EXPECT_EQ(it->second.add, -2) << rock;
  }
  EXPECT_FALSE(food->byClass.count("world/Boulder"));
  EXPECT_FALSE(food->byClass.count("world/Egg")) << "only food and obstacles count";
  EXPECT_FALSE(levelcheck::FoodFromTemplates(kDir + "no-such-folder", &error));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

TEST(LevelCheck, ManagerListsReadInEveryWrittenForm) {
  std::string error;
  auto map = eng::LoadTiledMap(kDir + "slot_missing.tmj", &error);
  ASSERT_TRUE(map) << error;
  // Slot 2 given as separate numbered properties beside the class and text lists.
  for (auto& o : map->layers[0].objects) {
    if (o.name != "CheckpointManager") continue;
    eng::TiledProperty child;
    child.name = "childs[2]";
    child.type = eng::TiledPropertyType::Object;
    child.intValue = 8;
    o.properties.push_back(child);
    eng::TiledProperty y;
    y.name = "CheckpointManager.targetYPos.2";
    y.type = eng::TiledPropertyType::Float;
    y.floatValue = 1.5;
    o.properties.push_back(y);
  }
  auto report = levelcheck::CheckLevel(*map, DefaultOptions());
  EXPECT_TRUE(report.Ok()) << Joined(report.faults);
}

// The density of challenges on good.tmj's walk (x 1 to 19, a pit from 8 to 9), with objects
// placed by class at world x on the ground; the length rule is left out of these short maps.
struct DensityCase {
  const char* name;
  std::vector<std::pair<const char*, double>> objects;
  std::vector<const char*> faults;  // substrings, in order
  bool enemies = true;
};

class LevelCheckDensity : public testing::TestWithParam<DensityCase> {};

eng::TiledObject PointObject(int id, const std::string& cls, double x) {
  eng::TiledObject o;
  o.id = id;
  o.type = cls;
  o.shape = eng::TiledShape::Point;
  o.x = x * 80;
  o.y = 190;
  return o;
}

levelcheck::Report CheckDensity(const std::vector<std::pair<const char*, double>>& objects,
                                bool enemies) {
  std::string error;
  auto map = eng::LoadTiledMap(kDir + "good.tmj", &error);
  EXPECT_TRUE(map) << error;
  if (!map) return {};
  int id = 100;
  for (const auto& [cls, x] : objects)
    map->layers[0].objects.push_back(PointObject(id++, cls, x));
  levelcheck::Options options = DefaultOptions();
  options.templateDir = std::string(TIDELARK_SOURCE_ASSETS) + "/templates";
  levelcheck::DensityRules rules;
  rules.minLength = 0;
  rules.enemies = enemies;
  options.density = rules;
  return levelcheck::CheckLevel(*map, options);
}

TEST_P(LevelCheckDensity, HoldsTheWalkToTheStandard) {
  const DensityCase& c = GetParam();
  auto report = CheckDensity(c.objects, c.enemies);
  ASSERT_EQ(report.faults.size(), c.faults.size()) << Joined(report.faults);
  for (size_t i = 0; i < c.faults.size(); ++i)
    EXPECT_NE(report.faults[i].find(c.faults[i]), std::string::npos)
        << "expected \"" << c.faults[i] << "\" in: " << report.faults[i];
  EXPECT_TRUE(report.density);
}

// 18 units are 3.4 screens: seven challenges make two a screen.
const std::vector<std::pair<const char*, double>> kBusyWalk = {
    {"items/Rock", 4},   {"items/Rock", 6},   {"enemies/Snail", 10},     {"world/Jumper", 12},
    {"world/Egg", 14.5}, {"enemies/Pig", 17}, {"items/HammerPickup", 18}};

INSTANTIATE_TEST_SUITE_P(
    LevelCheck, LevelCheckDensity,
    testing::Values(
        DensityCase{"busy_walk_passes", kBusyWalk, {}},
        DensityCase{"bare_walk",
                    {},
                    {"nothing to deal with for 7.00 units from x 1.00 to 8.00",
                     "nothing to deal with for 10.00 units from x 9.00 to 19.00",
                     "0.29 challenges a screen on the walk (1 in 3.4 screens), fewer than 2.0",
                     "no enemy for 18.00 units from x 1.00 to 19.00"}},
        DensityCase{"bare_walk_without_the_enemy_rule",
                    {},
                    {"nothing to deal with for 7.00", "nothing to deal with for 10.00",
                     "0.29 challenges a screen"},
                    false},
        // Fruit and milk are no challenge; a flame and an icicle are, but they are no enemy.
        DensityCase{"food_and_hazards",
                    {{"items/Apple", 3},
                     {"items/Milk", 5},
                     {"items/RedFlame", 6},
                     {"world/Icicle", 11},
                     {"items/Grapes", 14},
                     {"enemies/Crow", 15}},
                    {"1.18 challenges a screen on the walk (4 in 3.4 screens)",
                     "no enemy for 14.00 units from x 1.00 to 15.00"}},
        DensityCase{"one_enemy_too_few",
                    {{"items/Rock", 3},
                     {"world/Jumper", 5},
                     {"items/Rock", 7},
                     {"world/Ring", 11},
                     {"world/Key", 13},
                     {"world/Flower", 15},
                     {"enemies/Frog", 17}},
                    {"no enemy for 16.00 units from x 1.00 to 17.00, more than two view widths"}}),
    [](const testing::TestParamInfo<DensityCase>& p) { return std::string(p.param.name); });

TEST(LevelCheck, DensityCountsEveryChallengeOnceAndLeavesTheBossArenaOut) {
  auto report = CheckDensity(kBusyWalk, true);
  ASSERT_TRUE(report.density);
  // The seven objects and the pit.
  EXPECT_EQ(report.density->challenges.size(), 8u);
  EXPECT_NEAR(report.density->perScreen, 8 / (18 / 5.3), 1e-9);
  EXPECT_NEAR(report.density->longestEmpty.Length(), 3, 1e-9);  // from the start to a rock
  EXPECT_FALSE(report.density->bossLevel);

  // A boss stands where the exit would, its left limit at x 9: only the walk up to it counts.
  std::string error;
  auto map = eng::LoadTiledMap(kDir + "good.tmj", &error);
  ASSERT_TRUE(map) << error;
  auto& objects = map->layers[0].objects;
  objects.erase(std::remove_if(objects.begin(), objects.end(),
                               [](const eng::TiledObject& o) { return o.name == "Exit"; }),
                objects.end());
  objects.push_back(PointObject(200, "enemies/Boss1", 18));
  objects.push_back(PointObject(201, "enemies/BossStop", 9));
  objects.push_back(PointObject(202, "items/Rock", 3));
  objects.push_back(PointObject(203, "enemies/Snail", 5));
  objects.push_back(PointObject(204, "items/Rock", 7));
  levelcheck::Options options = DefaultOptions();
  options.templateDir = std::string(TIDELARK_SOURCE_ASSETS) + "/templates";
  options.density = levelcheck::DensityRules{};
  report = levelcheck::CheckLevel(*map, options);
  EXPECT_TRUE(report.Ok()) << Joined(report.faults);
  ASSERT_TRUE(report.density);
  EXPECT_TRUE(report.density->bossLevel);
  EXPECT_DOUBLE_EQ(report.density->toX, 9);
  EXPECT_EQ(report.density->challenges.size(), 4u);  // three objects and the pit's rim at 8
}

}  // namespace
