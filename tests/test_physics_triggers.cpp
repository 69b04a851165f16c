// Trigger enter/stay/exit from the engine's own overlap pass, for every body pairing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace eng {
namespace {

struct Seen {
  TriggerPhase phase;
  std::uint64_t a;
  std::uint64_t b;
};

BodyId MakeBody(PhysicsWorld& world, BodyType type, Vec2 position, bool hasRigidbody = true) {
  BodyDef def;
  def.type = type;
  def.position = position;
  def.hasRigidbody = hasRigidbody;
  def.gravityScale = 0;
  return world.CreateBody(def);
}

ColliderId MakeBox(PhysicsWorld& world, BodyId body, Vec2 size, bool trigger, std::uint64_t data,
                   int layer = 0) {
  ColliderDef def;
  def.size = size;
  def.isTrigger = trigger;
  def.userData = data;
  def.layer = layer;
  return world.CreateCollider(body, def);
}

// Steps once and returns the trigger events as (phase, userData of a, userData of b).
std::vector<Seen> StepOnce(PhysicsWorld& world) {
  world.Step();
  std::vector<Seen> seen;
  for (const TriggerEvent& e : world.TriggerEvents())
    seen.push_back({e.phase, e.a.userData, e.b.userData});
  return seen;
}

class PhysicsTriggers : public ::testing::Test {
 protected:
  PhysicsWorld world;

  BodyId Body(BodyType type, Vec2 position, bool hasRigidbody = true) {
    return MakeBody(world, type, position, hasRigidbody);
  }
  ColliderId Box(BodyId body, Vec2 size, bool trigger, std::uint64_t data, int layer = 0) {
    return MakeBox(world, body, size, trigger, data, layer);
  }
  std::vector<Seen> StepEvents() { return StepOnce(world); }
};

std::string PhaseName(TriggerPhase p) {
  return p == TriggerPhase::Enter ? "enter" : p == TriggerPhase::Stay ? "stay" : "exit";
}

std::string Describe(const std::vector<Seen>& seen) {
  std::string out;
  for (const Seen& s : seen)
    out += PhaseName(s.phase) + "(" + std::to_string(s.a) + "," + std::to_string(s.b) + ") ";
  return out.empty() ? "nothing" : out;
}

struct Pairing {
  const char* name;
  BodyType triggerType;
  bool triggerHasBody;
  BodyType otherType;
  bool otherHasBody;
  bool expectEvents;
};

TEST_F(PhysicsTriggers, EveryPairingWithARigidbodyReportsOverlap) {
  const Pairing cases[] = {
      {"kinematic trigger on static ground", BodyType::Kinematic, true, BodyType::Static, true,
       true},
      {"item without body, kinematic player", BodyType::Static, false, BodyType::Kinematic, true,
       true},
      {"kinematic against kinematic", BodyType::Kinematic, true, BodyType::Kinematic, true, true},
      {"dynamic against item without body", BodyType::Static, false, BodyType::Dynamic, true, true},
      {"two objects without bodies", BodyType::Static, false, BodyType::Static, false, false},
  };
  for (const Pairing& c : cases) {
    PhysicsWorld fresh;
    BodyId t = MakeBody(fresh, c.triggerType, {0, 0}, c.triggerHasBody);
    BodyId o = MakeBody(fresh, c.otherType, {0.3f, 0.2f}, c.otherHasBody);
    MakeBox(fresh, t, {1, 1}, true, 1);
    MakeBox(fresh, o, {1, 1}, false, 2);
    std::vector<Seen> seen = StepOnce(fresh);
    if (c.expectEvents) {
      ASSERT_EQ(seen.size(), 1u) << c.name << ": " << Describe(seen);
      EXPECT_EQ(seen[0].phase, TriggerPhase::Enter) << c.name;
      EXPECT_EQ(seen[0].a, 1u) << c.name;
      EXPECT_EQ(seen[0].b, 2u) << c.name;
    } else {
      EXPECT_TRUE(seen.empty()) << c.name << ": " << Describe(seen);
    }
  }
}

TEST_F(PhysicsTriggers, MoverCrossingAZoneEntersStaysAndExitsOnce) {
  BodyId zone = Body(BodyType::Static, {0, 0}, false);
  Box(zone, {1, 1}, true, 1);
  BodyId mover = Body(BodyType::Kinematic, {-2, 0});
  Box(mover, {0.5f, 0.5f}, false, 2);
  world.SetVelocity(mover, {5, 0});  // 0.1 per step: overlaps for x in (-0.75, 0.75)

  std::vector<TriggerPhase> phases;
  for (int i = 0; i < 60; ++i)
    for (const Seen& s : StepEvents())
      phases.push_back(s.phase);

  ASSERT_GE(phases.size(), 3u);
  EXPECT_EQ(phases.front(), TriggerPhase::Enter);
  EXPECT_EQ(phases.back(), TriggerPhase::Exit);
  for (std::size_t i = 1; i + 1 < phases.size(); ++i)
    EXPECT_EQ(phases[i], TriggerPhase::Stay) << "event " << i;
  // 1.5 units of overlap at 0.1 per step: 14 or 15 steps of overlap, one of them the Enter.
  EXPECT_NEAR(static_cast<double>(phases.size() - 2), 14, 1);
}

TEST_F(PhysicsTriggers, TransformMovesBetweenStepsAreSeenAtTheNewPlace) {
  BodyId item = Body(BodyType::Static, {5, 0}, false);
  Box(item, {0.5f, 0.5f}, true, 1);
  BodyId player = Body(BodyType::Kinematic, {0, 0});
  Box(player, {0.4f, 0.4f}, false, 2);
  EXPECT_TRUE(StepEvents().empty());

  world.SetTransform(player, {5.1f, 0}, 0);
  std::vector<Seen> seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Enter);

  // The item moves away by its transform too (it has no body of its own).
  world.SetTransform(item, {9, 0}, 0);
  seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Exit);
}

TEST_F(PhysicsTriggers, DisableSendsExitAndEnableSendsEnterAgain) {
  BodyId egg = Body(BodyType::Kinematic, {0, 0});
  ColliderId col = Box(egg, {1, 1}, true, 1);
  BodyId ground = Body(BodyType::Static, {0, -0.4f});
  ColliderId groundCol = Box(ground, {4, 0.2f}, false, 2);
  ASSERT_EQ(StepEvents()[0].phase, TriggerPhase::Enter);
  ASSERT_EQ(StepEvents()[0].phase, TriggerPhase::Stay);

  world.SetEnabled(col, false);
  std::vector<Seen> seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Exit);
  EXPECT_TRUE(StepEvents().empty()) << "a disabled trigger stays silent";

  world.SetEnabled(col, true);
  seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Enter);

  // Disabling the solid side ends the overlap just the same.
  world.SetEnabled(groundCol, false);
  seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Exit);
}

TEST_F(PhysicsTriggers, DestroyedColliderExitsWithItsUserData) {
  BodyId zone = Body(BodyType::Static, {0, 0}, false);
  Box(zone, {1, 1}, true, 7);
  BodyId player = Body(BodyType::Kinematic, {0, 0});
  ColliderId body = Box(player, {0.4f, 0.4f}, false, 8);
  ASSERT_EQ(StepEvents().size(), 1u);

  world.DestroyBody(player);
  // A new collider may take the freed slot before the next step; it is a different collider.
  BodyId other = Body(BodyType::Kinematic, {0, 0});
  ColliderId reused = Box(other, {0.4f, 0.4f}, false, 9);
  EXPECT_FALSE(reused == body);

  std::vector<Seen> seen = StepEvents();
  ASSERT_EQ(seen.size(), 2u) << Describe(seen);
  int exits = 0;
  int enters = 0;
  for (const Seen& s : seen) {
    if (s.phase == TriggerPhase::Exit && (s.a == 8 || s.b == 8)) ++exits;
    if (s.phase == TriggerPhase::Enter && (s.a == 9 || s.b == 9)) ++enters;
  }
  EXPECT_EQ(exits, 1) << Describe(seen);
  EXPECT_EQ(enters, 1) << Describe(seen);
}

TEST_F(PhysicsTriggers, LayerMatrixAndIgnoredPairsSilenceTriggers) {
  BodyId zone = Body(BodyType::Static, {0, 0}, false);
  ColliderId trigger = Box(zone, {1, 1}, true, 1, 3);
  BodyId player = Body(BodyType::Kinematic, {0, 0});
  ColliderId solid = Box(player, {0.4f, 0.4f}, false, 2, 5);

  world.SetLayersCollide(3, 5, false);
  EXPECT_TRUE(StepEvents().empty()) << "layers 3 and 5 do not collide";
  world.SetLayersCollide(3, 5, true);
  EXPECT_EQ(StepEvents().size(), 1u);

  world.IgnoreCollision(trigger, solid);
  std::vector<Seen> seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Exit);
  EXPECT_TRUE(StepEvents().empty());
}

TEST_F(PhysicsTriggers, TwoTriggersMakeOnePairAndOwnBodyIsNotAnOverlap) {
  BodyId a = Body(BodyType::Kinematic, {0, 0});
  Box(a, {1, 1}, true, 1);
  Box(a, {0.5f, 0.5f}, false, 2);  // the same body's own collider
  BodyId b = Body(BodyType::Kinematic, {0.2f, 0});
  Box(b, {1, 1}, true, 3);
  std::vector<Seen> seen = StepEvents();
  // 1–3 (two triggers, once) and 2–3 (the solid part of a inside b's trigger).
  ASSERT_EQ(seen.size(), 2u) << Describe(seen);
  EXPECT_EQ(seen[0].a, 1u);
  EXPECT_EQ(seen[0].b, 3u);
  EXPECT_EQ(seen[1].a, 2u);
  EXPECT_EQ(seen[1].b, 3u);
}

TEST_F(PhysicsTriggers, CircleTriggerUsesItsRoundShape) {
  BodyId pickup = Body(BodyType::Static, {0, 0}, false);
  ColliderDef circle;
  circle.shape = ShapeType::Circle;
  circle.radius = 0.5f;
  circle.isTrigger = true;
  circle.userData = 1;
  world.CreateCollider(pickup, circle);
  // A box in the circle's bounding square but outside the circle itself: no overlap.
  BodyId player = Body(BodyType::Kinematic, {0.5f, 0.5f});
  Box(player, {0.2f, 0.2f}, false, 2);
  EXPECT_TRUE(StepEvents().empty());
  world.SetTransform(player, {0.4f, 0.3f}, 0);
  EXPECT_EQ(StepEvents().size(), 1u);
}

}  // namespace
}  // namespace eng
