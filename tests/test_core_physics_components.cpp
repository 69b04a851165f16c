/*
 * Drives the 2D physics components through whole world frames and checks what game code sees of
 * them: trigger and collision callbacks, ray casts, bounds, forces and bodies switched off and on.
 * A frame lasts 1/60 s while physics advances in 0.02 s steps, so the expected numbers depend on
 * how many steps fit into the frames run. The fixture resets the clock and attaches the physics
 * system before objects are made. The closing test builds two scenes through an object builder and
 * compares the event log of a fresh run with that of a run that played another scene first.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics2D.h"

namespace {

using eng::Vec2;

struct Counter : eng::Behaviour {
  int enter = 0, stay = 0, exit = 0, solid = 0;
  void OnTriggerEnter(eng::Collider&) override { ++enter; }
  void OnTriggerStay(eng::Collider&) override { ++stay; }
  void OnTriggerExit(eng::Collider&) override { ++exit; }
  void OnCollisionEnter(const eng::Collision&) override { ++solid; }
};

class CorePhysicsComponents : public ::testing::Test {
 protected:
  // Time is static state shared by the tests, so it is reset first; otherwise time left over from
  // an earlier test would shift the step on which things happen.
  void SetUp() override {
    eng::Time::Reset();
    world.AddSystem(&physics);
    ground = world.AddLayer("Ground");
  }
  // Gives the object a collider but no Rigidbody; a test that wants a body adds one itself.
  eng::GameObject* Box(const char* name, Vec2 pos, Vec2 size, bool trigger) {
    auto* o = world.CreateObject(name);
    o->setPosition(pos);
    auto* box = o->Add<eng::BoxCollider>();
    box->setSize(size);
    box->setTrigger(trigger);
    return o;
  }
  // Declared before the world that holds its address, so it is destroyed after the world.
  eng::PhysicsSystem physics;
  eng::World world;
  // A layer index, not a mask: ray casts need 1u << ground.
  int ground = 0;
};

TEST_F(CorePhysicsComponents, TransformMovedKinematicTriggerMeetsBodilessItem) {
  auto* player = Box("Player", {0, 0}, {0.2f, 0.4f}, true);
  player->Add<eng::Rigidbody>()->setType(eng::BodyType::Kinematic);
  auto* playerCounter = player->Add<Counter>();
  auto* fruit = Box("Fruit", {1, 0}, {0.2f, 0.2f}, true);
  auto* fruitCounter = fruit->Add<Counter>();
  world.Frame();
  EXPECT_EQ(playerCounter->enter, 0);
  // The centres are now 0.05 apart and each box reaches 0.1 to its side, so they overlap; at the
  // starting distance of 1 they did not.
  player->setPosition({0.95f, 0});
  for (int i = 0; i < 6; ++i)
    world.Frame();  // 0.1 s: five physics steps
  EXPECT_EQ(playerCounter->enter, 1);
  EXPECT_EQ(fruitCounter->enter, 1) << "both sides hear of it";
  // Seven frames in all make about 0.117 s, which holds five steps of 0.02 s. The first reports
  // the enter and the other four report a stay.
  EXPECT_EQ(fruitCounter->stay, 4);
  player->setPosition({3, 0});
  world.Frame();
  world.Frame();
  EXPECT_EQ(fruitCounter->exit, 1);
}

TEST_F(CorePhysicsComponents, ChildColliderBelongsToParentBodyAndBothHearContacts) {
  auto* egg = world.CreateObject("Egg");
  egg->setPosition({0, 1});
  auto* eggCounter = egg->Add<Counter>();
  auto* body = egg->Add<eng::Rigidbody>();
  // The child has a collider and no body of its own, so the collider has to find the parent's
  // body, which already exists at this point.
  auto* child = world.CreateObject("Shell", egg);
  child->setLocalPosition({0, -0.05f});
  auto* childCounter = child->Add<Counter>();
  child->Add<eng::BoxCollider>()->setSize({0.2f, 0.2f});
  EXPECT_EQ(child->Get<eng::BoxCollider>()->attachedRigidbody(), body);
  auto* floor = Box("Floor", {0, 0}, {4, 0.2f}, false);
  floor->setLayer(ground);
  // The shell's underside starts at 1 − 0.05 − 0.1 = 0.85 and the floor's top is at 0.1, a fall of
  // roughly 0.4 s. The loop stops at the first contact, and 90 frames is only the cap should none
  // come.
  for (int i = 0; i < 90 && childCounter->solid == 0; ++i)
    world.Frame();
  EXPECT_EQ(childCounter->solid, 1);
  EXPECT_EQ(eggCounter->solid, 1) << "the body's object hears its child's contact";
  EXPECT_LT(egg->position().y, 1.0f) << "the dynamic body wrote its fall back to the object";
}

TEST_F(CorePhysicsComponents, RaysSeeTransformMovesAtOnceAndStartInside) {
  auto* wall = Box("Wall", {2, 0}, {0.5f, 2}, false);
  wall->setLayer(ground);
  std::uint32_t mask = 1u << ground;
  auto hit = eng::Physics2D::Raycast({0, 0}, {1, 0}, 5, mask);
  ASSERT_TRUE(hit);
  // The wall is 0.5 wide around x = 2, so its near face is at 1.75. After the move to x = 1 the
  // same sum gives 0.75.
  EXPECT_NEAR(hit.distance, 1.75f, 1e-4);
  EXPECT_EQ(hit.gameObject(), wall);
  wall->setPosition({1, 0});  // no physics step in between
  hit = eng::Physics2D::Raycast({0, 0}, {1, 0}, 5, mask);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit.distance, 0.75f, 1e-4);
  // The origin is now the wall's own centre.
  hit = eng::Physics2D::Raycast({1, 0}, {1, 0}, 5, mask);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.distance, 0) << "a ray starting inside hits at distance 0";
  EXPECT_FALSE(eng::Physics2D::Raycast({0, 0}, {1, 0}, 5, 1u << 5)) << "mask without Ground";
}

TEST_F(CorePhysicsComponents, BoundsFollowTransformMovesAtOnce) {
  auto* box = Box("Box", {0, 0}, {0.2f, 0.4f}, false);
  auto* collider = box->Get<eng::BoxCollider>();
  box->setPosition({1, 2});
  // Read with no frame since setPosition, so the bounds must come from the current transform and
  // not from the last physics step.
  EXPECT_EQ(collider->bounds().Center(), (Vec2{1, 2}));
  box->setPosition({1.5f, 2});
  EXPECT_EQ(collider->bounds().Center(), (Vec2{1.5f, 2}));
}

TEST_F(CorePhysicsComponents, ForceModePushOverOneStep) {
  auto* hammer = world.CreateObject("Hammer");
  auto* rb = hammer->Add<eng::Rigidbody>();
  rb->setGravityScale(0);
  hammer->Add<eng::CircleCollider>();
  // The force has to be kept until a step uses it. The first frame runs none, so a force dropped
  // at the end of the frame would leave the velocity at zero.
  rb->AddForce({120, 35});
  world.Frame();  // 1/60 s: no physics step yet
  world.Frame();  // the first 0.02 s step
  // 120 * 0.02 = 2.4 and 35 * 0.02 = 0.7, which takes a default mass of 1 and exactly one step.
  // Gravity is off so that it does not add to y.
  EXPECT_NEAR(rb->velocity().x, 2.4f, 1e-4);
  EXPECT_NEAR(rb->velocity().y, 0.7f, 1e-4);
}

// An inactive object stands still: its body is out of the simulation however the object got
// inactive, and carries on from where it was once the object is active again.
TEST_F(CorePhysicsComponents, InactiveObjectsBodyDoesNotMove) {
  // The ways an object can become inactive: by itself before or after its body is added, or
  // through its parent while its own flag stays on.
  enum class Off { SelfBeforeBody, SelfAfterBody, Parent };
  struct Case {
    const char* name;
    Off off;
    eng::BodyType type;
  };
  const Case cases[] = {
      {"dynamic, inactive before its body is added", Off::SelfBeforeBody, eng::BodyType::Dynamic},
      {"dynamic, deactivated", Off::SelfAfterBody, eng::BodyType::Dynamic},
      {"dynamic, under an inactive parent", Off::Parent, eng::BodyType::Dynamic},
      {"kinematic with a velocity, deactivated", Off::SelfAfterBody, eng::BodyType::Kinematic},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Objects of earlier cases stay in the world and keep moving, so each case gets its own
    // column, 10 apart, where they cannot touch.
    x += 10;
    auto* holder = world.CreateObject("Holder");
    auto* o = world.CreateObject("Egg", holder);
    o->setPosition({x, 0.6f});
    if (c.off == Off::SelfBeforeBody) o->SetActive(false);
    auto* rb = o->Add<eng::Rigidbody>();
    rb->setType(c.type);
    o->Add<eng::BoxCollider>()->setSize({0.2f, 0.2f});
    // Gravity does not move a kinematic body, so without a velocity this case would stand still
    // even if its body were simulated.
    if (c.type == eng::BodyType::Kinematic) rb->setVelocity({0, -1});
    if (c.off == Off::SelfAfterBody) o->SetActive(false);
    if (c.off == Off::Parent) holder->SetActive(false);
    for (int i = 0; i < 120; ++i)
      world.Frame();  // 2 s
    // Exact equality is intended: the body must not have written to the position at all.
    EXPECT_EQ(o->position(), (Vec2{x, 0.6f}));
    // Both are switched on whichever one the case switched off, so the parent case needs no
    // branch.
    o->SetActive(true);
    holder->SetActive(true);
    // Half a second of falling takes a dynamic body about 1.25 down, to roughly −0.65, and the
    // kinematic one to 0.1. Had they moved during the 2 s pause as well, both would end below −1.
    for (int i = 0; i < 30; ++i)
      world.Frame();
    EXPECT_LT(o->position().y, 0.5f) << "active again, it moves on";
    EXPECT_GT(o->position().y, -1.0f) << "from where it stood, not from where it would have been";
  }
}

}  // namespace

// A level must play the same whatever was played before it in the same process: the physics
// lives for the whole program, and events of one step are told in an order it decides.
struct Witness : eng::Behaviour {
  // Borrowed from the scene builder and set right after Add. Note uses it unchecked, so it must be
  // set before the first contact.
  std::vector<std::string>* log = nullptr;
  std::uint64_t loadStep = 0;  // steps are counted from the scene's load
  // Writes one line of the form "step event object". The step comes first so that the test can cut
  // it off at the first space.
  void Note(const char* what, const eng::Collider& other) {
    log->push_back(std::to_string(eng::Time::fixedStepCount() - loadStep) + " " + what + " " +
                   other.gameObject().name());
  }
  void OnTriggerEnter(eng::Collider& other) override { Note("enter", other); }
  void OnCollisionEnter(const eng::Collision& c) override { Note("hit", *c.collider); }
};

class TwoScenes : public eng::ObjectBuilder {
 public:
  std::vector<std::string> log;
  // Raw pointers into the Busy scene, good only while that scene is loaded and the crate has not
  // been destroyed.
  std::vector<eng::GameObject*> crates;
  bool SceneExists(const std::string& name) const override {
    return name == "Pickups" || name == "Busy";
  }
  bool BuildScene(eng::World& world, const std::string& name, std::string*) override {
    auto box = [&](const char* n, Vec2 pos, Vec2 size, bool trigger) {
      auto* o = world.CreateObject(n);
      o->setPosition(pos);
      auto* b = o->Add<eng::BoxCollider>();
      b->setSize(size);
      b->setTrigger(trigger);
      return o;
    };
    if (name == "Busy") {
      crates.clear();
      // Enough of everything that its slots, freed, outnumber the next scene's.
      for (int i = 0; i < 12; ++i) {
        // Even crates are triggers. Crates 0, 4 and 8 get bodies below, so those that fall are
        // triggers as well and drop through whatever they meet.
        auto* o = box("Crate", {float(i), float(i % 3)}, {0.5f, 0.5f}, i % 2 == 0);
        if (i % 4 == 0) o->Add<eng::Rigidbody>();
        crates.push_back(o);
      }
      box("Ground", {5, -2}, {20, 0.5f}, false);
      return true;
    }
    // The player falls through two coins in one step, then lands on two tiles in one step.
    box("CoinA", {0.1f, 1}, {0.3f, 0.3f}, true);
    box("CoinB", {0.4f, 1}, {0.3f, 0.3f}, true);
    box("TileA", {0, 0}, {0.5f, 0.5f}, false);
    box("TileB", {0.5f, 0}, {0.5f, 0.5f}, false);
    // Centred between the coins (0.1 and 0.4) and between the tiles (0 and 0.5), with each pair's
    // tops level, so both partners are reached in the same step. Which of the two is told first is
    // then up to the physics alone.
    auto* player = box("Player", {0.25f, 2}, {0.4f, 0.4f}, false);
    player->Add<eng::Rigidbody>();
    auto* witness = player->Add<Witness>();
    witness->log = &log;
    // The step count also includes steps run before this load. Subtracting it lets a run that
    // played Busy first log the same numbers as a fresh one.
    witness->loadStep = eng::Time::fixedStepCount();
    return true;
  }
  eng::GameObject* BuildTemplate(eng::World&, const std::string&, std::string*) override {
    return nullptr;
  }
};

std::vector<std::string> PlayPickups(bool afterOtherScenes) {
  eng::Time::Reset();
  eng::PhysicsSystem physics;
  eng::World world;
  world.AddSystem(&physics);
  TwoScenes scenes;
  world.SetBuilder(&scenes);
  // The detour uses the same world and physics system as the scene that follows, so anything they
  // keep from it could show up in the log.
  if (afterOtherScenes) {
    EXPECT_TRUE(world.LoadSceneNow("Busy"));
    for (int i = 0; i < 10; ++i)
      world.Frame();
    // Objects removed mid-scene leave their slots free in another order.
    for (auto* crate : scenes.crates)
      if (crate->position().x > 6) world.Destroy(crate);
    // Destroy takes effect at the end of a frame, so these frames carry out the removal and let
    // physics run on without those crates before the next load.
    for (int i = 0; i < 5; ++i)
      world.Frame();
  }
  EXPECT_TRUE(world.LoadSceneNow("Pickups"));
  auto* player = world.FindByName("Player");
  for (int i = 0; i < 90; ++i)
    world.Frame();
  char where[64];
  // The final position becomes the last log entry, so a drift in movement is caught even if the
  // events agree.
  std::snprintf(where, sizeof where, "at %.6f %.6f", player->position().x, player->position().y);
  scenes.log.emplace_back(where);
  return scenes.log;
}

TEST(ScenePhysicsHistory, ALevelPlaysTheSameAfterOtherScenesAsFromAFreshStart) {
  std::vector<std::string> fresh = PlayPickups(false);
  // The fixture only shows the fault if both pairs of events come in one step.
  ASSERT_EQ(fresh.size(), 5u) << ::testing::PrintToString(fresh);
  // Entries 0 and 1 are the coins, 2 and 3 the tiles. Only the step numbers in front of the space
  // are compared here; the names differ.
  EXPECT_EQ(fresh[0].substr(0, fresh[0].find(' ')), fresh[1].substr(0, fresh[1].find(' ')));
  EXPECT_EQ(fresh[2].substr(0, fresh[2].find(' ')), fresh[3].substr(0, fresh[3].find(' ')));
  // Compares the order of events within a step as well as the steps and the final position.
  EXPECT_EQ(fresh, PlayPickups(true));
}
