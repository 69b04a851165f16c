/*
 * Builds worlds from JSON text and checks what comes out. A component class lists its fields and
 * handlers by name, the registry finds the class by its type name, and the builder uses both to
 * turn scene or template data into objects. In a spawned template, paths to other objects must
 * become references before a component wakes. Data that can't be built must give false and a
 * message that says what is wrong.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodecs.h"
#include "engine/data/SceneBuilder.h"
#include "engine/platform/Log.h"

namespace {

using eng::Json;

class Mover : public eng::Behaviour {
 public:
  float speed = 1;
  int lives = 3;
  bool flag = false;
  std::string label;
  eng::Vec2 offset;
  eng::Ref<eng::GameObject> target;
  std::vector<eng::Ref<eng::GameObject>> waypoints;
  eng::TemplateRef popup;
  // Awake records whether the target was already resolved, since looking later couldn't tell early
  // from late.
  bool targetSeenAtAwake = false;
  int clicks = 0;
  void Awake() override { targetSeenAtAwake = static_cast<bool>(target); }
  void Click() { ++clicks; }
  void Add(int n) { clicks += n; }
  // Ties the keys used in the data to members. The last two members are left out, so no data can
  // set them.
  static void Fields(eng::FieldTable<Mover>& t) {
    t.Field("speed", &Mover::speed);
    t.Field("lives", &Mover::lives);
    t.Field("flag", &Mover::flag);
    t.Field("label", &Mover::label);
    t.Field("offset", &Mover::offset);
    t.Field("target", &Mover::target);
    t.Field("waypoints", &Mover::waypoints);
    t.Field("popup", &Mover::popup);
    t.Handler("Click", &Mover::Click);
    t.Handler("Add", &Mover::Add);
  }
};

class Other : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<Other>&) {}
};

TEST(ComponentRegistry, ASecondRegistrationOfANameIsRefusedAndTheFirstStays) {
  // The registry outlives this test, so the name used here must be one that no other test
  // registers.
  auto& registry = eng::ComponentRegistry::Get();
  eng::LogCapture log;
  EXPECT_TRUE(registry.Register<Other>("RegisteredTwice"));
  EXPECT_FALSE(registry.Register<Mover>("RegisteredTwice"));
  EXPECT_FALSE(registry.Register<Other>("RegisteredTwice")) << "the same class twice as well";
  const eng::ComponentType* type = registry.Find("RegisteredTwice");
  ASSERT_TRUE(type);
  EXPECT_TRUE(std::dynamic_pointer_cast<Other>(type->create())) << "the first registration stays";
  EXPECT_TRUE(log.Contains("\"RegisteredTwice\" is registered twice")) << "and says so";
}

class CoreScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before every test, yet a second registration of a name is refused and logged, so
    // the static makes it happen once per process.
    static const bool registered = eng::ComponentRegistry::Get().Register<Mover>("Mover");
    (void)registered;
    eng::Time::Reset();
    // Instantiate is called on the world alone, so the world must know the builder.
    world.SetBuilder(&builder);
    assets.AddTemplate("Popup", Json::parse(R"({"name": "Popup", "tag": "Fruit",
        "components": [{"type": "Mover", "speed": 2, "label": "base"}],
        "children": [{"name": "Label"}]})"));
  }
  // The fixed file name is what the full messages below start with. Json::parse throws on
  // malformed text, so a broken scene must still be valid JSON, wrong in its content and not in
  // its syntax.
  bool Build(const char* text, std::string& error) {
    return builder.BuildJsonScene(world, Json::parse(text), "test.json", &error);
  }
  eng::Assets assets;
  // Declared after assets, because it is constructed from them.
  eng::SceneBuilder builder{assets};
  eng::World world;
};

TEST_F(CoreScene, FieldsReferencesAndTemplatesComeFromTheData) {
  std::string error;
  // Hero names Goal and its child before either appears in the list, so references can only be
  // resolved once those later objects exist.
  ASSERT_TRUE(Build(R"({"objects": [
      {"name": "Hero", "position": [1, 2],
       "components": [{"type": "Mover", "speed": 1.5, "lives": 2, "flag": true,
                       "offset": [0.5, -1], "target": "Goal/Marker",
                       "waypoints": ["Goal", "Goal/Marker"], "popup": "Popup"}]},
      {"name": "Goal", "children": [{"name": "Marker", "position": [3, 0]}]},
      {"name": "Apple", "template": "Popup", "components": [{"type": "Mover", "label": "mine"}]}
  ]})",
                    error))
      << error;
  auto* hero = world.FindByName("Hero")->Get<Mover>();
  EXPECT_FLOAT_EQ(hero->speed, 1.5f);
  EXPECT_EQ(hero->lives, 2);
  EXPECT_TRUE(hero->flag);
  EXPECT_EQ(hero->offset, (eng::Vec2{0.5f, -1}));
  ASSERT_TRUE(hero->target);
  EXPECT_EQ(hero->target->name(), "Marker");
  ASSERT_EQ(hero->waypoints.size(), 2u);
  EXPECT_EQ(hero->waypoints[0]->name(), "Goal");
  EXPECT_EQ(hero->popup.name, "Popup");

  auto* apple = world.FindByName("Apple");
  ASSERT_NE(apple, nullptr);
  EXPECT_EQ(apple->tag(), "Fruit");
  // A component of the same type is merged field by field: speed 2 stays from the template and
  // label changes from base to mine.
  EXPECT_EQ(apple->components().size(), 1u) << "the override edits the template's component";
  EXPECT_FLOAT_EQ(apple->Get<Mover>()->speed, 2);
  EXPECT_EQ(apple->Get<Mover>()->label, "mine");
  EXPECT_EQ(apple->childCount(), 1);
}

TEST_F(CoreScene, SpawnedTemplateWakesWithItsReferencesSet) {
  assets.AddTemplate("Seeker", Json::parse(R"({"name": "Seeker", "components":
      [{"type": "Mover", "target": "Eye"}], "children": [{"name": "Eye"}]})"));
  // Eye is a child of the spawned object itself, and it must be found before Awake runs.
  auto* o = world.Instantiate(eng::TemplateRef{"Seeker"}, {4, 5});
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->position(), (eng::Vec2{4, 5}));
  EXPECT_TRUE(o->Get<Mover>()->targetSeenAtAwake);
  EXPECT_EQ(o->Get<Mover>()->target.get(), o->GetChild(0));
}

TEST_F(CoreScene, HandlersAreCalledByName) {
  auto* o = world.CreateObject("Button");
  auto* m = o->Add<Mover>();
  m->typeName();
  const eng::ComponentType* type = eng::ComponentRegistry::Get().Find("Mover");
  ASSERT_NE(type, nullptr);
  type->FindHandler("Click")->call(*m, nullptr);
  Json arg = 4;
  // The handler turns the JSON number into Add's int, so clicks becomes 1 + 4 = 5.
  type->FindHandler("Add")->call(*m, &arg);
  EXPECT_EQ(m->clicks, 5);
}

struct BrokenCase {
  const char* scene;
  const char* expected;
};

TEST_F(CoreScene, ChildrenNestedTooDeepAreRefusedWithAMessage) {
  // {"name": "0", "children": [{"name": "1", "children": [ ... ]}]} nested `depth` times.
  auto nested = [](int depth) {
    // Grows from the leaf outwards, in a loop, so that depth 10000 needs no recursion here. Depth
    // 2 gives 0 holding 1 holding leaf.
    Json inner = {{"name", "leaf"}};
    for (int i = depth; i-- > 0;)
      inner = {{"name", std::to_string(i)}, {"children", Json::array({std::move(inner)})}};
    return Json{{"objects", Json::array({std::move(inner)})}};
  };
  std::string error;
  // The limit itself is still allowed.
  EXPECT_TRUE(
      builder.BuildJsonScene(world, nested(eng::SceneBuilder::kMaxChildDepth), "deep.json", &error))
      << error;
  world.Clear();
  error.clear();
  EXPECT_FALSE(builder.BuildJsonScene(world, nested(10000), "deeper.json", &error));
  EXPECT_NE(error.find("deeper.json"), std::string::npos) << error;
  EXPECT_NE(error.find("nested more than 100 levels deep"), std::string::npos) << error;
  // A failed build leaves the builder ready for the next one.
  world.Clear();
  // A depth count left over from the refused build would make this one fail although 50 is within
  // the limit.
  EXPECT_TRUE(builder.BuildJsonScene(world, nested(50), "again.json", &error)) << error;
}

TEST_F(CoreScene, BrokenDataGivesOneClearMessage) {
  // Each expected text may be any part of the message. 2.5 is a number but not whole, and 1e39
  // fits a double but exceeds the largest float, about 3.4e38.
  const BrokenCase cases[] = {
      {R"({"objects": [{"name": "Hero", "components": [{"type": "Mover", "sped": 1}]}]})",
       "test.json: object \"Hero\": Mover has no field \"sped\""},
      {R"({"objects": [{"name": "Hero", "components": [{"type": "Mover", "lives": "three"}]}]})",
       "test.json: object \"Hero\": Mover.lives: expected a whole number, got a string"},
      {R"({"objects": [{"name": "Hero", "components": [{"type": "Mover", "lives": 2.5}]}]})",
       "Mover.lives: expected a whole number"},
      {R"({"objects": [{"name": "Hero", "components": [{"type": "Jetpack"}]}]})",
       "object \"Hero\": unknown component \"Jetpack\""},
      {R"({"objects": [{"name": "Hero", "components": [{"type": "Mover", "target": "Nowhere"}]}]})",
       "test.json: object \"Hero\", Mover.target: no object at \"Nowhere\""},
      {R"({"objects": [{"name": "Hero", "template": "Missing"}]})",
       "there is no template named \"Missing\""},
      {R"({"objects": [{"name": "Hero", "layer": "Lava"}]})", "unknown layer \"Lava\""},
      {R"({"objects": [{"name": "Hero", "colour": 1}]})", "unknown key \"colour\""},
      {R"({"objects": [{"name": "Hero", "components": [{"type": "Mover", "speed": 1e39}]}]})",
       "Mover.speed: number is not finite"},
      {R"({"things": []})", "a scene is an object with an \"objects\" list"},
  };
  for (auto& c : cases) {
    std::string error;
    world.Clear();
    EXPECT_FALSE(Build(c.scene, error)) << c.scene;
    EXPECT_NE(error.find(c.expected), std::string::npos)
        << "message: " << error << "\nexpected to contain: " << c.expected;
  }
}

}  // namespace
