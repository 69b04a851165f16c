// Level layouts: the vitality budget, the terrain and objects a layout makes, and its faults.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "levelgen/LevelLayout.h"
#include "levelgen/VitalityBudget.h"

namespace {

using namespace levelgen;

// The meter starts at 11 and loses 1 every 3 units, a drain exactly at the end included: 30 units
// make 10 drains and leave 1.
TEST(LevelgenBudget, DrainsAndRefills) {
  const BudgetRules rules;
  struct Case {
    const char* what;
    std::vector<Pickup> food;
    double length;
    int lowest;
    int end;  // -1: not reached
    bool exhausted;
  };
  // Two cases traced: fruit takes 11 to 14, then to 17, since the limit of 15 is checked before
  // adding; the third fruit finds 17 and adds nothing, and the drain at 3 leaves 16. With milk at
  // 29, nine drains have left 2, the milk sets 16, and the six drains from 30 to 45 leave 10.
  const Case cases[] = {
      {"no food for 30 units leaves 1", {}, 30, 1, 1, false},
      {"no food for 33 units runs out", {}, 33, 0, 0, true},
      {"an apple every 3 units holds the meter", {{2.9, 1}, {5.9, 1}, {8.9, 1}}, 9, 11, 11, false},
      {"fruit above 15 adds nothing", {{0.5, 3}, {0.6, 3}, {0.7, 3}}, 3, 11, 16, false},
      {"milk fills to 16", {{29, 0, true}}, 45, 2, 10, false},
      {"a knock costs at once", {{1, -2}}, 2, 9, 9, false},
      {"a knock costs above the fruit cap too", {{0.5, 3}, {0.6, 3}, {0.7, -2}}, 2, 11, 15, false},
      {"a knock can empty the meter between drains", {{29.5, -2}}, 30, 0, 0, true},
  };
  for (const Case& c : cases) {
    BudgetResult r = RunVitalityBudget(c.food, 0, c.length, rules);
    EXPECT_EQ(r.lowest, c.lowest) << c.what;
    EXPECT_EQ(r.exhausted, c.exhausted) << c.what;
    // The end value is compared only for walks the meter survives.
    if (!c.exhausted) {
      EXPECT_EQ(r.end, c.end) << c.what;
    }
  }
}

Kit TestKit(const std::string& more = "") {
  Kit kit = ParseKit(
      more +
          "tileset t.tsj\nart .\nlength 1 240\nvitality floor 1\n"
          "template ground - tag=Ground layer=Ground\ntemplate borders - tag=Borders\n"
          "template track - layer=SelfCollision\ntemplate icezone - tag=IceZone\n"
          "template platform - tag=Platform\ntemplate player player/Player\n"
          "template target player/CameraTarget player=@player\ntemplate slot0 -\ntemplate slot1 -\n"
          "template checkpoint flow/Checkpoint checkPointNo={number}\n"
          "template exit flow/Checkpoint exit=true\ntemplate apple items/Apple lift=0.25\n"
          "fruit apple 1\nboss-length 4 10\ntemplate boss enemies/Boss1 lift=0.275\n"
          "template pad -\ntemplate fish - pad=@pad\ntemplate rock items/Rock\nobstacle rock 2\n"
          "template mark -\ntemplate spider enemies/Spider upPos=@mark\n"
          "template lift world/MovingPlatform speed:float=1 waitTime:float=0\n"
          "template zone world/EggSpawn egg=@egg size=0.6,0.4\ntemplate egg world/Egg\n",
      "test.kit");
  return kit;
}

// Hands out ids in sequence, so every frame is distinct and a wrong tile shows up in a comparison.
// The thirteen single frames take 0 to 12, the steep slopes 13 to 16, and prop_tree starts at 17:
// its rows begin at 17 and 19, and the second cell of each row is the id after that.
TileIds TestTiles() {
  TileIds ids;
  std::uint32_t next = 0;
  for (const char* f : {"ground_top", "ground_top_left", "ground_top_right", "ground_fill",
                        "ground_left", "ground_right", "slope45_up", "slope45_down", "ice_top",
                        "ice_fill", "oneway_left", "oneway_mid", "oneway_right"})
    ids.frames[f] = {next++};
  ids.frames["slope_steep_up"] = {next, next + 1};
  ids.frames["slope_steep_down"] = {next + 2, next + 3};
  next += 4;
  // A prop two cells wide and two high: rows start 2 ids apart.
  ids.frames["prop_tree"] = {next, next + 2};
  ids.across["prop_tree"] = 2;
  return ids;
}

// Turns the text of a layout into the numbered, split lines that BuildLevel takes. Faults in the
// layout come out as a LayoutError.
Level Build(const std::string& body) {
  LayoutSource src;
  src.file = "test.level";
  src.name = "test";
  src.kit = TestKit();
  std::istringstream in(body);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counted from 1 before blank lines are dropped, so a line number in a fault message matches
    // the line's place in the body.
    SourceLine l{++n, {}};
    std::istringstream words(line);
    for (std::string w; words >> w;)
      l.words.push_back(w);
    if (!l.words.empty()) src.lines.push_back(l);
  }
  return BuildLevel(src, TestTiles());
}

// Returns the nth object of a role, counting from 0 in the order of level.objects, or null if
// there are too few. The pointer leads into the level, so the level must outlive it.
const MapObject* Find(const Level& level, const std::string& role, int nth = 0) {
  // The count goes down only on a matching role, because && skips the decrement for other objects.
  for (const MapObject& o : level.objects)
    if (o.role == role && nth-- == 0) return &o;
  return nullptr;
}

TEST(LevelgenLayout, PitsGetBordersAndTheTrackBridgesThem) {
  Level level = Build(
      "height 1\nground 2\nstart\nground 2\ngap 0.8\nground 2\nup 0.6\nground 2\n"
      "checkpoint 2\nground 1\nexit\nground 6.4\n");
  const MapObject* borders = Find(level, "borders");
  ASSERT_NE(borders, nullptr);
  // A tile is 0.2 units and 16 pixels: the 4 units of ground before the gap are 20 columns, and
  // the 0.8 gap is 4.
  EXPECT_DOUBLE_EQ(borders->x, 20 * 16);  // under the pit's first column
  EXPECT_DOUBLE_EQ(borders->width, 4 * 16);
  // The track is continuous, and steps at most two tiles from one piece to the next.
  double end = 0, lastTop = -1;
  // Expects the track pieces in order from left to right, the first at pixel 0. lastTop is
  // negative until a piece has been seen, so the first has no step to check.
  for (const MapObject& o : level.objects) {
    if (o.role != "track") continue;
    EXPECT_DOUBLE_EQ(o.x, end) << "the guide track has a hole at pixel " << end;
    if (lastTop >= 0) {
      EXPECT_LE(std::abs(o.y - lastTop), 32);
    }
    end = o.x + o.width;
    lastTop = o.y;
  }
  EXPECT_DOUBLE_EQ(end, level.width * 16);
  // The slope is a polygon rising 0.6 over 0.6.
  bool slope = false;
  for (const MapObject& o : level.objects)
    if (o.shape == ObjectShape::Polygon) {
      // y grows downwards, so the difference is the height of the slope: 0.6 units, or 3 tiles.
      slope = true;
      EXPECT_DOUBLE_EQ(o.points[3].second - o.points[2].second, 3 * 16);
    }
  EXPECT_TRUE(slope);
  // The camera target refers to the player, and the checkpoint carries its number.
  const MapObject* target = Find(level, "target");
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target->properties.size(), 1u);
  // The reference player=@player ends up as the bare id of the player object.
  EXPECT_EQ(target->properties[0].json, std::to_string(Find(level, "player")->id));
  EXPECT_EQ(Find(level, "checkpoint")->properties[0].json, "2");
  EXPECT_NE(Find(level, "slot1"), nullptr) << "checkpoint 2 needs start slot 1";
}

// "pit-art": the pit's own tiles over its Borders strip, on a layer apart from the ground's, and
// only under the pit; a frame the art lacks is a fault naming the kit's line.
TEST(LevelgenLayout, PitArtFillsOnlyThePitsOnALayerOfItsOwn) {
  const std::string body =
      "height 1\nground 2\nstart\nground 1\ngap 0.4\nground 4\nexit\nground 6.4\n";
  EXPECT_TRUE(Build(body).pitTiles.empty()) << "no pit art, no layer";
  LayoutSource src;
  src.file = "test.level";
  src.kit = TestKit("# the pits' art\npit-art lava_top lava_fill lava_glow\n");
  int n = 0;
  std::istringstream in(body);
  for (std::string line; std::getline(in, line);) {
    SourceLine l{++n, {}};
    std::istringstream words(line);
    for (std::string w; words >> w;)
      l.words.push_back(w);
    src.lines.push_back(l);
  }
  TileIds ids = TestTiles();
  ids.frames["lava_top"] = {100};
  ids.frames["lava_glow"] = {101};
  ids.frames["lava_fill"] = {102};
  Level level = BuildLevel(src, ids);
  ASSERT_EQ(level.pitTiles.size(), level.tiles.size());
  auto at = [&](const std::vector<std::uint32_t>& grid, int column, int fromBottom) {
    return grid[std::size_t(level.rows - fromBottom) * std::size_t(level.width) +
                std::size_t(column)];
  };
  for (int c = 0; c < level.width; ++c) {
    const bool pit = c == 15 || c == 16;  // the gap's two columns
    EXPECT_EQ(at(level.pitTiles, c, 1), pit ? 103u : 0u) << "column " << c;
    EXPECT_EQ(at(level.pitTiles, c, 2), pit ? 101u : 0u) << "column " << c;
    EXPECT_EQ(at(level.pitTiles, c, 3), pit ? 102u : 0u) << "column " << c;
    if (pit) {
      EXPECT_EQ(at(level.tiles, c, 1), 0u) << "the ground layer stays open over the pit";
    }
  }
  ids.frames.erase("lava_fill");
  try {
    BuildLevel(src, ids);
    ADD_FAILURE() << "a missing pit frame is a fault";
  } catch (const LayoutError& e) {
    EXPECT_NE(std::string(e.what()).find("test.kit:2: pit-art:"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("lava_fill"), std::string::npos) << e.what();
  }
}

TEST(LevelgenLayout, ReferencesPickTheNearestOfTheirRole) {
  // Two spiders, each with its marker above it: each points at its own, not at the first.
  Level level = Build(
      "height 1\nground 2\nstart\nground 2\nplace spider +1\nplace mark +1 at 1.6\nground 4\n"
      "place mark +1 at 1.6\nplace spider +1\nground 4\nexit\nground 6.4\n");
  for (int i = 0; i < 2; ++i) {
    const MapObject* spider = Find(level, "spider", i);
    const MapObject* mark = Find(level, "mark", i);
    ASSERT_TRUE(spider && mark);
    ASSERT_EQ(spider->properties.size(), 1u);
    // The first spider comes before its marker in the source and the second comes after, so the
    // lookup has to work in both directions.
    EXPECT_EQ(spider->properties[0].json, std::to_string(mark->id)) << "spider " << i;
  }
}

TEST(LevelgenLayout, PropsStandOnTheGroundAsScenery) {
  // Ground 5 tiles high; the prop's bottom row sits on row 6 from the bottom, two cells wide.
  Level level = Build("height 1\nground 4\nstart\nprop prop_tree +0.4\nground 8\nexit\nground 7");
  const TileIds ids = TestTiles();
  // Reads the tile k rows from the bottom, with k = 1 the lowest; tiles are stored row by row from
  // the top. A cell holds the frame id plus 1, which leaves 0 for empty.
  const auto cell = [&](int column, int k) {
    return level
        .tiles[std::size_t(level.rows - k) * std::size_t(level.width) + std::size_t(column)];
  };
  const auto& rows = ids.frames.at("prop_tree");
  // Column 22 is 4 units of ground plus the 0.4 offset, in tiles of 0.2. The prop's first row of
  // ids is its upper one.
  EXPECT_EQ(cell(22, 7), 1 + rows[0]);
  EXPECT_EQ(cell(23, 7), 1 + rows[0] + 1);
  EXPECT_EQ(cell(22, 6), 1 + rows[1]);
  EXPECT_EQ(cell(23, 6), 1 + rows[1] + 1);
  EXPECT_EQ(cell(22, 5), 1 + ids.Id("ground_top")) << "the ground under the prop is untouched";
  EXPECT_EQ(cell(22, 8), 0u);
  EXPECT_EQ(cell(24, 6), 0u);
  for (const MapObject& o : level.objects)
    EXPECT_NE(o.role, "prop_tree") << "a prop is painted, not placed as an object";
}

TEST(LevelgenLayout, ABossEndsTheLevelInsteadOfAnExit) {
  // Its own length bounds, no walk-off ground after it, placed like a template at its lift.
  Level level = Build("height 1\nground 4\nstart\nground 6\nboss boss +1\nground 2\n");
  const MapObject* boss = Find(level, "boss");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->cls, "enemies/Boss1");
  // The boss stands 1 unit past 4 + 6 units of ground. Measured from the start at 4, that makes a
  // length of 7, inside the kit's 4 to 10.
  EXPECT_DOUBLE_EQ(level.exitX, 11.0) << "the level ends at the boss";
  // y is measured in pixels down from the top of the map, 80 to a unit; 1.275 is the ground height
  // of 1 plus the boss's lift.
  EXPECT_NEAR(boss->y, (level.rows * 0.2 - 1.275) * 80, 1e-6) << "0.275 above the ground";
  EXPECT_EQ(Find(level, "exit"), nullptr);
}

TEST(LevelgenLayout, ReferencesPairEachObjectWithTheNearestOfTheRole) {
  // Two fish, each beside its own pad: the second fish must not take the level's first pad.
  Level level = Build(
      "height 1\nground 4\nstart\nplace pad +1\nplace fish +1\nground 8\nplace fish +0.8\n"
      "place pad +1\nground 8\nexit\nground 7");
  const MapObject* pad1 = Find(level, "pad", 0);
  const MapObject* pad2 = Find(level, "pad", 1);
  ASSERT_TRUE(pad1 && pad2);
  ASSERT_LT(pad1->x, pad2->x);
  for (int i = 0; i < 2; ++i) {
    const MapObject* fish = Find(level, "fish", i);
    ASSERT_NE(fish, nullptr);
    ASSERT_EQ(fish->properties.size(), 1u);
    // The second fish is written before its pad, when only the first pad has been placed. Picking
    // a pad at that moment would give the wrong one, so references must wait until all objects are
    // known.
    EXPECT_EQ(fish->properties[0].json, std::to_string((i == 0 ? pad1 : pad2)->id)) << i;
  }
}

TEST(LevelgenLayout, TheBudgetCountsRunningIntoEveryObstacle) {
  // 10 units without food: three drains and two knocks.
  Level level =
      Build("height 1\nground 4\nstart\nplace rock +1\nplace rock +1.5\nground 10\nexit\nground 7");
  ASSERT_FALSE(level.budgets.empty());
  // Drains fall at 3, 6 and 9 units, and each rock costs 2, which leaves 4.
  EXPECT_EQ(level.budgets[0].lowest, 11 - 3 - 4);
}

TEST(LevelgenLayout, AWaitForAPlatformOverAPitCostsVitality) {
  // Start at 4, exit at 12: two drains on the walk. The lift goes 2 and back at 1 a second, so a
  // walker at the pit's rim waits up to 4 s for it: two more.
  struct Case {
    const char* what;
    const char* lift;
    int lowest;
  };
  const Case cases[] = {
      {"a platform on a path over the pit", "ground 1\nplace lift +0.3 path=0,0;2,0", 7},
      {"one that waits for a touch", "ground 1\nplace lift +0.3 path=0,0;2,0 onTouchMovement=true",
       9},
      {"one on a path over the ground", "place lift +0.2 path=0,0;0,1\nground 1", 9},
      {"one on the template's own path", "ground 1\nplace lift +0.3", 9},
      {"a cyclic one: round once, 4 s",
       "ground 1\nplace lift +0.3 path=0,0;1,0;1,1;0,1 cyclic=true", 7},
  };
  for (const Case& c : cases) {
    const Level level = Build(std::string("height 1\nground 4\nstart\n") + c.lift +
                              "\ngap 2.4\nground 4.6\nexit\nground 7");
    ASSERT_FALSE(level.budgets.empty());
    EXPECT_EQ(level.budgets[0].lowest, c.lowest) << c.what;
  }
}

TEST(LevelgenLayout, PathsAndSizesOfPlacementsAndKitRoles) {
  const Level level = Build(
      "height 1\nground 4\nstart\nplace lift path=0,0;-0.5,1.25;2,0\nplace zone +1 at 0.2\n"
      "place egg +1.3\nplace zone +3 size=1.2,0.2\nground 8\nexit\nground 7");
  const MapObject* lift = Find(level, "lift");
  ASSERT_NE(lift, nullptr);
  std::vector<std::string> points;
  for (const Property& p : lift->properties)
    if (p.name.rfind("MovingPlatform.localWaypoints.", 0) == 0) {
      EXPECT_EQ(p.type, "class");
      points.push_back(p.name.substr(p.name.rfind('.') + 1) + " " + p.json);
    }
  EXPECT_EQ(points,
            (std::vector<std::string>{"0 {\"x\": 0.0, \"y\": 0.0}", "1 {\"x\": -0.5, \"y\": 1.25}",
                                      "2 {\"x\": 2.0, \"y\": 0.0}"}));
  // The kit's size, its foot 0.2 above the ground (1 high: 4.2 units below the map's top).
  const MapObject* zone = Find(level, "zone");
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->shape, ObjectShape::Rectangle);
  EXPECT_DOUBLE_EQ(zone->x, 5 * 80);
  EXPECT_DOUBLE_EQ(zone->width, 0.6 * 80);
  EXPECT_DOUBLE_EQ(zone->height, 0.4 * 80);
  EXPECT_NEAR(zone->y + zone->height, (level.rows * 0.2 - 1.2) * 80, 1e-6);
  // Its egg is the one inside it, though the second zone's left edge is nearer the egg.
  ASSERT_EQ(zone->properties.size(), 1u);
  EXPECT_EQ(zone->properties[0].json, std::to_string(Find(level, "egg")->id));
  const MapObject* wide = Find(level, "zone", 1);
  ASSERT_NE(wide, nullptr);
  EXPECT_DOUBLE_EQ(wide->width, 1.2 * 80) << "a placement's size= over the kit's";
  EXPECT_DOUBLE_EQ(wide->height, 0.2 * 80);
}

TEST(LevelgenLayout, FaultsNameTheLine) {
  struct Case {
    const char* body;
    const char* fault;
  };
  const Case cases[] = {
      {"height 1\nground 4\nstart\nstep up 0.8\nground 8\nexit\nground 7", "test.level:4:"},
      {"height 1\nground 4\nstart\nground 1.1\nexit\nground 7", "whole number of tiles"},
      {"height 1\nground 4\nstart\nground 8\n", "exactly one \"exit\" or one \"boss\""},
      {"height 1\nground 4\nstart\nground 4\nexit\nboss boss\nground 7", "exactly one"},
      {"height 1\nground 4\nstart\nground 12\nboss boss\nground 2", "a level is 4 to 10"},
      {"height 1\nground 4\nstart\nground 6\nboss nosuch\nground 2", "template role"},
      {"height 1\nground 4\nstart\nground 2\nexit\nground 2\ngap 1\nground 6", "after the exit"},
      {"height 1\nground 4\nstart\ncheckpoint 1\nground 4\nexit\nground 7", "test.level:4:"},
      {"height 1\nground 4\nstart\nground 40\nexit\nground 7", "vitality falls to"},
      {"height 1\nground 4\nstart\nplatform 1 at 0\nground 4\nexit\nground 7", "inside the ground"},
      {"height 1\nground 4\nstart\nprop ground_top\nground 8\nexit\nground 7", "prop_ frame"},
      {"height 1\nground 4\nstart\nprop prop_missing\nground 8\nexit\nground 7", "prop_ frame"},
      {"height 1\nground 4\nstart\nground 0.2\nprop prop_tree\nup 0.4\nground 8\nexit\nground 7",
       "flat ground of one height"},
      {"height 1\nground 4\nstart\nprop prop_tree\nprop prop_tree +0.2\nground 8\nexit\nground 7",
       "overlaps"},
      {"height 1\nground 4\nstart\nprop prop_tree\nplatform 1 at 0.2\nground 8\nexit\nground 7",
       "overlaps"},
      {"height 1\nground 4\nstart\nplace lift path=0,0\nground 8\nexit\nground 7",
       "test.level:4: path=0,0 needs at least two points"},
      {"height 1\nground 4\nstart\nplace lift path=0,0;1,0;1,0\nground 8\nexit\nground 7",
       "point 3 is the point before it again"},
      {"height 1\nground 4\nstart\nplace lift path=0,0;x,1\nground 8\nexit\nground 7",
       "path point \"x,1\" should be two numbers"},
      {"height 1\nground 4\nstart\nplace lift path=0,0;1,2,3\nground 8\nexit\nground 7",
       "should be two numbers"},
      {"height 1\nground 4\nstart\nplace zone size=0,1\nground 8\nexit\nground 7",
       "test.level:4: size=0,1: a width and a height above 0"},
      {"height 1\nground 4\nstart\nplace zone size=1\nground 8\nexit\nground 7",
       "size should be two numbers"},
      {"height 1\nground 4\nstart\nplatform 1 at 0.4 size=1,1\nground 8\nexit\nground 7",
       "goes on a \"place\""},
      {"height 1\nground 4\nstart\nplace lift p:vec=1\nground 8\nexit\nground 7",
       "p should be two numbers"},
  };
  for (const Case& c : cases) {
    try {
      Build(c.body);
      ADD_FAILURE() << "accepted:\n" << c.body;
    } catch (const LayoutError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what() << "\nfor:\n"
                                                                        << c.body;
    }
  }
}

}  // namespace
