// Every kind of world object a layout can place, from tests/data/levelgen/kinds.level: what
// levelgen writes for each, and that the map it writes loads in the game and acts (platforms go
// along their paths, the crumbling one sinks and goes, the key takes the bonus platform, the
// creator sends platforms up, the zone hides its egg, the boulder rolls).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/core/World.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/physics/Physics2D.h"
#include "game/core/PlayerPlace.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/Tags.h"
#include "game/core/Touchable.h"
#include "game/world/Egg.h"
#include "game/world/EggSpawn.h"
#include "game/world/Key.h"
#include "game/world/MovingPlatform.h"
#include "levelgen/LevelLayout.h"
#include "levelgen/TmjWriter.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLayout = fs::path(TIDELARK_TEST_DIR) / "data" / "levelgen" / "kinds.level";

levelgen::Level BuildKinds() {
  std::ifstream in(kLayout);
  std::stringstream text;
  text << in.rdbuf();
  const levelgen::LayoutSource src = levelgen::ParseLayout(text.str(), kLayout.string());
  return levelgen::BuildLevel(src, levelgen::LoadTileIds(src.kit.artFolder));
}

const levelgen::MapObject* Named(const levelgen::Level& level, const std::string& name) {
  for (const levelgen::MapObject& o : level.objects)
    if (o.name == name) return &o;
  return nullptr;
}

const levelgen::Property* Prop(const levelgen::MapObject& o, const std::string& name) {
  for (const levelgen::Property& p : o.properties)
    if (p.name == name) return &p;
  return nullptr;
}

TEST(LevelgenKinds, TheMapHoldsEachKind) {
  const levelgen::Level level = BuildKinds();
  struct Case {
    const char* object;
    const char* property;
    const char* type;
    const char* json;
  };
  const Case cases[] = {
      {"Shuttle", "MovingPlatform.localWaypoints.0", "class", R"({"x": 0.0, "y": 0.0})"},
      {"Shuttle", "MovingPlatform.localWaypoints.1", "class", R"({"x": 1.8, "y": 0.0})"},
      {"Loop", "MovingPlatform.localWaypoints.3", "class", R"({"x": 0.0, "y": 0.8})"},
      {"Loop", "tag", "string", R"("Platform")"},
      {"Loop", "oneWayPlatform", "bool", "true"},
      {"Loop", "cyclic", "bool", "true"},
      {"Crumble", "destroyable", "bool", "true"},
      {"Crumble", "MovingPlatform.localWaypoints.1", "class", R"({"x": 0.0, "y": -2.0})"},
      {"Bonus", "bonusPlatform", "bool", "true"},
      {"RayPlatform", "MovingPlatform.customRayPosition", "class", R"({"x": -0.6, "y": 0.2})"},
      {"RayPlatform", "customRayLength", "float", "0.6"},
      {"Egg.projectile", "projectile", "bool", "true"},
      {"Egg.skateboard", "skateboard", "bool", "true"},
      {"Egg.theFairy", "theFairy", "bool", "true"},
      {"Egg.bottle", "bottle", "bool", "true"},
      {"Egg.theRing", "theRing", "bool", "true"},
      {"Egg.theFlower", "theFlower", "bool", "true"},
      {"Egg.theKey", "theKey", "bool", "true"},
      {"Egg.theEggplant", "theEggplant", "bool", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.property);
    const levelgen::MapObject* o = Named(level, c.object);
    ASSERT_NE(o, nullptr);
    const levelgen::Property* p = Prop(*o, c.property);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, c.type);
    EXPECT_EQ(p->json, c.json);
    if (p->type == "class") {
      EXPECT_EQ(p->propertyType, "Vec2");
    }
  }
  EXPECT_EQ(Prop(*Named(level, "Shuttle"), "MovingPlatform.localWaypoints.2"), nullptr)
      << "a placement's path replaces the template's, no points left over";

  // The zone is a 0.6 x 0.6 rectangle standing on the ground, and its egg is the one inside it.
  const levelgen::MapObject* spawn = Named(level, "EggSpawn");
  const levelgen::MapObject* egg = Named(level, "HiddenEgg");
  ASSERT_TRUE(spawn && egg);
  EXPECT_EQ(spawn->shape, levelgen::ObjectShape::Rectangle);
  EXPECT_DOUBLE_EQ(spawn->width, 48);
  EXPECT_DOUBLE_EQ(spawn->height, 48);
  EXPECT_DOUBLE_EQ(spawn->y + spawn->height, egg->y) << "the zone's foot is the egg's foot";
  EXPECT_GT(egg->x, spawn->x);
  EXPECT_LT(egg->x, spawn->x + spawn->width);
  ASSERT_NE(Prop(*spawn, "egg"), nullptr);
  EXPECT_EQ(Prop(*spawn, "egg")->json, std::to_string(egg->id));
  // The ice zone's rectangle, raised by "at" (here lowered into the ice's top).
  const levelgen::MapObject* ice = Named(level, "IceZone");
  ASSERT_NE(ice, nullptr);
  EXPECT_DOUBLE_EQ(ice->width, 96);
  EXPECT_DOUBLE_EQ(ice->height, 16);
  for (const char* name : {"Creator", "Boulder", "Stone", "Flame", "Key"})
    EXPECT_NE(Named(level, name), nullptr) << name;
}

// The map levelgen writes, played headless.
class KindsLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    app::RegisterAllComponents();
    game::ResetRunState();
    game::SaveData::ResetForTests();
    game::Run().flags.enableBonusStage = false;
    folder = fs::temp_directory_path() / ("tidelark-kinds-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "levels");
    const fs::path built = TIDELARK_BUILT_ASSETS;
    fs::create_directory_symlink(fs::absolute(built / "tilesets"), folder / "tilesets");
    fs::create_directory_symlink(fs::absolute(built / "backdrops"), folder / "backdrops");
    const fs::path map = folder / "levels" / "kinds.tmj";
    std::ofstream(map) << levelgen::WriteTmj(BuildKinds());
    std::ofstream(folder / "input.txt") << "# stands still\n";

    eng::RuntimeOptions options;
    options.headless = true;
    options.dataDir = (folder / "data").string();
    options.inputFile = (folder / "input.txt").string();
    options.levelFile = map.string();
    runtime = std::make_unique<eng::Runtime>();
    runtime->builder().SetMapLoader(eng::BuildTiledLevel);
    std::string error;
    ASSERT_TRUE(runtime->Init(options, &error)) << error;
    ASSERT_TRUE(runtime->world().LoadSceneNow("kinds", &error)) << error;
    runtime->Step();
  }
  void TearDown() override {
    runtime.reset();
    game::Run().flags.enableBonusStage = false;
    game::SaveData::ResetForTests();
    fs::remove_all(folder);
  }
  eng::GameObject* Get(const char* name) { return runtime->world().FindByName(name); }
  game::MovingPlatform* Platform(const char* name) {
    eng::GameObject* o = Get(name);
    return o ? o->Get<game::MovingPlatform>() : nullptr;
  }
  int Count(const char* name) {
    int n = 0;
    for (auto& o : runtime->world().objects())
      if (o && o->activeInHierarchy() && o->name() == name) ++n;
    return n;
  }
  eng::GameObject* Player() { return runtime->world().FindWithTag(game::tags::kPlayer); }
  // The player put down at `at`, the camera target (and so the view) going along with it.
  void PutPlayer(eng::Vec2 at) {
    game::PlayerPlace place = game::PlayerPlace::Take(runtime->world());
    place.target.x += at.x - place.player.x;
    place.player = at;
    place.Restore(runtime->world());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      runtime->Step();
  }

  fs::path folder;
  std::unique_ptr<eng::Runtime> runtime;
};

TEST_F(KindsLevel, EachKindLoadsAndActs) {
  // What the loader made of the properties.
  auto* ray = Platform("RayPlatform");
  ASSERT_NE(ray, nullptr);
  EXPECT_TRUE(ray->customizableRay);
  EXPECT_NEAR(ray->customRayPosition.x, -0.6f, 1e-5f);
  EXPECT_NEAR(ray->customRayPosition.y, 0.2f, 1e-5f);
  auto* loop = Platform("Loop");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(Get("Loop")->tag(), "Platform");
  EXPECT_TRUE(loop->oneWayPlatform);
  ASSERT_EQ(loop->localWaypoints.size(), 4u);
  game::EggFlags::Each([&](const char* flag, bool game::EggFlags::*member) {
    eng::GameObject* o = Get((std::string("Egg.") + flag).c_str());
    ASSERT_NE(o, nullptr) << flag;
    auto* egg = o->Get<game::Egg>();
    ASSERT_NE(egg, nullptr) << flag;
    int set = 0;
    game::EggFlags::Each(
        [&](const char*, bool game::EggFlags::*other) { set += egg->contents.*other ? 1 : 0; });
    EXPECT_EQ(set, 1) << flag;
    EXPECT_TRUE(egg->contents.*member) << flag << ": the flag of the level's name";
  });
  auto* spawn = Get("EggSpawn") ? Get("EggSpawn")->Get<game::EggSpawn>() : nullptr;
  ASSERT_NE(spawn, nullptr);
  ASSERT_NE(spawn->egg.get(), nullptr);
  EXPECT_EQ(spawn->egg->name(), "HiddenEgg") << "the zone hides the egg inside it";
  EXPECT_FALSE(spawn->egg->activeInHierarchy()) << "and the egg is out of sight";
  auto* iceBox = Get("IceZone") ? Get("IceZone")->Get<eng::BoxCollider>() : nullptr;
  ASSERT_NE(iceBox, nullptr);
  EXPECT_NEAR(iceBox->size.x, 1.2f, 1e-4f);
  EXPECT_NEAR(iceBox->size.y, 0.2f, 1e-4f);
  EXPECT_EQ(Get("IceZone")->tag(), "IceZone");
  ASSERT_NE(Get("Flame"), nullptr) << "the flame, by the name the level gives it";
  EXPECT_EQ(game::ContactRulesOf(*Get("Flame")).deathTrigger, "redDeath") << "a flame's rules";

  // Six seconds of the level standing at the start.
  const eng::Vec2 shuttle0 = Get("Shuttle")->position();
  const eng::Vec2 loop0 = Get("Loop")->position();
  const eng::Vec2 crumble0 = Get("Crumble")->position();
  const eng::Vec2 ray0 = Get("RayPlatform")->position();
  float shuttleMin = 1e9f, shuttleMax = -1e9f, loopCorner = 1e9f;
  int streams = 0;
  for (int i = 0; i < 360; ++i) {
    runtime->Step();
    const eng::Vec2 s = Get("Shuttle")->position();
    shuttleMin = std::min(shuttleMin, s.x - shuttle0.x);
    shuttleMax = std::max(shuttleMax, s.x - shuttle0.x);
    EXPECT_NEAR(s.y, shuttle0.y, 1e-4f) << "the shuttle's path is level";
    const eng::Vec2 l = Get("Loop")->position() - loop0;
    loopCorner = std::min(loopCorner, std::abs(l.x - 1.2f) + std::abs(l.y - 0.8f));
    streams = std::max(streams, Count("StreamPlatform"));
  }
  EXPECT_NEAR(shuttleMax, 1.8f, 0.02f) << "the shuttle reaches the far end of its path";
  EXPECT_NEAR(shuttleMin, 0, 0.02f) << "and comes back";
  EXPECT_LT(loopCorner, 0.02f) << "the loop goes round its third point";
  EXPECT_GE(streams, 2) << "the creator sends platforms up its shaft";
  EXPECT_EQ(Get("Crumble")->position().y, crumble0.y) << "the crumbling one waits for a touch";
  EXPECT_EQ(Get("RayPlatform")->position().y, ray0.y);
  ASSERT_NE(Get("Bonus"), nullptr);

  // Stood on, the crumbling platform sinks, and is gone a second after it starts.
  ASSERT_NE(Player(), nullptr);
  PutPlayer({crumble0.x, crumble0.y + 0.3f});
  Frames(45);
  ASSERT_NE(Get("Crumble"), nullptr);
  EXPECT_LT(Get("Crumble")->position().y, crumble0.y - 0.05f) << "it sinks under the player";
  Frames(60);
  EXPECT_EQ(Get("Crumble"), nullptr) << "and is gone";

  // The player crossing the custom ray, to the platform's left, starts it.
  PutPlayer({ray0.x - 0.3f, ray0.y + 0.3f});
  Frames(30);
  EXPECT_GT(Get("RayPlatform")->position().y, ray0.y + 0.1f) << "the ray started it";

  // The key taken: the bonus platform goes.
  ASSERT_NE(Get("Key"), nullptr);
  PutPlayer({Get("Key")->position().x, Get("Key")->position().y - 0.1f});
  Frames(10);
  EXPECT_TRUE(game::Run().flags.enableBonusStage) << "the player took the key";
  EXPECT_EQ(Get("Bonus"), nullptr) << "and the bonus platform went";

  // The rolling boulder rolls once it is in view; the still one stays.
  const eng::Vec2 stone0 = Get("Stone")->position();
  const eng::Vec2 boulder0 = Get("Boulder")->position();
  PutPlayer({boulder0.x - 1.5f, boulder0.y + 0.2f});
  bool rolled = false;
  for (int i = 0; i < 400 && !rolled && Get("Boulder"); ++i) {
    runtime->Step();
    rolled = Get("Boulder") && Get("Boulder")->position().x < boulder0.x - 0.2f;
  }
  EXPECT_TRUE(rolled) << "the boulder rolls left once the view reaches it";
  ASSERT_NE(Get("Stone"), nullptr);
  EXPECT_EQ(Get("Stone")->position().x, stone0.x) << "the still one stays";
}

}  // namespace
