// Trigger enter/stay/exit from the engine's own overlap pass, for every body pairing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace eng {
namespace {

// One trigger event cut down to its phase and the userData numbers of both colliders. Tests
// compare these instead of handles, so an Exit can still be recognised after its collider has been
// destroyed.
struct Seen {
  TriggerPhase phase;
  std::uint64_t a;
  std::uint64_t b;
};

// Gravity is turned off here, so a body does not fall unless a test raises its gravity scale, and
// positions can be worked out from velocity and transform alone.
BodyId MakeBody(PhysicsWorld& world, BodyType type, Vec2 position, bool hasRigidbody = true) {
  BodyDef def;
  def.type = type;
  def.position = position;
  def.hasRigidbody = hasRigidbody;
  def.gravityScale = 0;
  return world.CreateBody(def);
}

// The size is the full width and height around the body's position: {1, 1} at the origin spans
// -0.5 to 0.5 on both axes. The data number is what identifies the collider in a Seen later.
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
  // Read the list straight after the step: the tests expect it to hold this step's events and none
  // left from earlier steps.
  world.Step();
  std::vector<Seen> seen;
  for (const TriggerEvent& e : world.TriggerEvents())
    seen.push_back({e.phase, e.a.userData, e.b.userData});
  return seen;
}

// GoogleTest builds a new fixture object for each test, so no bodies or overlaps carry over. The
// helpers pass this world to the free functions, which stay separate for tests that create a world
// of their own.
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

// An Enter between 1 and 2 becomes "enter(1,2) ". An empty list becomes "nothing", so a failed
// check still says what was seen.
std::string Describe(const std::vector<Seen>& seen) {
  std::string out;
  for (const Seen& s : seen)
    out += PhaseName(s.phase) + "(" + std::to_string(s.a) + "," + std::to_string(s.b) + ") ";
  return out.empty() ? "nothing" : out;
}

// One row of the table below. The first body gets the trigger collider and the other a solid one;
// events are expected as soon as one of the two has a rigidbody.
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
    // A new world per row keeps one row's colliders from overlapping the next row's at the same
    // place.
    PhysicsWorld fresh;
    BodyId t = MakeBody(fresh, c.triggerType, {0, 0}, c.triggerHasBody);
    // The offset leaves the two unit boxes sharing an area of 0.7 by 0.8, so silence in the last
    // row comes from the missing rigidbodies and not from a gap.
    BodyId o = MakeBody(fresh, c.otherType, {0.3f, 0.2f}, c.otherHasBody);
    MakeBox(fresh, t, {1, 1}, true, 1);
    MakeBox(fresh, o, {1, 1}, false, 2);
    std::vector<Seen> seen = StepOnce(fresh);
    if (c.expectEvents) {
      // ASSERT leaves the test here on a wrong count, before seen[0] is read.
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
  // The limit 0.75 is the sum of the half widths, 0.5 + 0.25. Starting at -2, the mover first
  // overlaps at x = -0.7 in step 13 and last at x = 0.7 in step 27. Sixty steps take it to x = 4,
  // so the Exit falls inside the loop.
  world.SetVelocity(mover, {5, 0});  // 0.1 per step: overlaps for x in (-0.75, 0.75)

  std::vector<TriggerPhase> phases;
  for (int i = 0; i < 60; ++i)
    for (const Seen& s : StepEvents())
      phases.push_back(s.phase);

  // This must come first: front(), back() and the unsigned size() - 2 below all need a filled
  // list.
  ASSERT_GE(phases.size(), 3u);
  EXPECT_EQ(phases.front(), TriggerPhase::Enter);
  EXPECT_EQ(phases.back(), TriggerPhase::Exit);
  // The first and last events are checked above; a second Enter or an early Exit in between fails
  // here.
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
  // This step settles the pair as apart, 5 units between centres, so the Enter below can only come
  // from the transform.
  EXPECT_TRUE(StepEvents().empty());

  // The centres are now 0.1 apart, well under the 0.45 that the half widths 0.25 + 0.2 allow.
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

TEST_F(PhysicsTriggers, AnItemPlacedAsItIsMadeIsFoundOnlyAtItsPlace) {
  // A copy is made at the origin and put in its place before the world steps with it; later
  // moves go through its own body. Either way, it is met where it is and nowhere else.
  BodyId item = Body(BodyType::Static, {0, 0}, false);
  Box(item, {0.5f, 0.5f}, true, 1);
  world.SetTransform(item, {5, 0}, 0);
  BodyId player = Body(BodyType::Kinematic, {5.1f, 0});
  Box(player, {0.4f, 0.4f}, false, 2);
  std::vector<Seen> seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Enter);
  EXPECT_FALSE(world.OverlapCircle({0, 0}, 0.3f)) << "nothing is left at the origin";
  EXPECT_EQ(world.Position(item), (Vec2{5, 0}));

  world.SetTransform(item, {9, 0}, 0);
  seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Exit);
  EXPECT_EQ(world.OverlapCircle({9, 0}, 0.1f)->userData, 1u);
}

TEST_F(PhysicsTriggers, DisableSendsExitAndEnableSendsEnterAgain) {
  BodyId egg = Body(BodyType::Kinematic, {0, 0});
  ColliderId col = Box(egg, {1, 1}, true, 1);
  // The ground spans y from -0.5 to -0.3 and so lies in the lowest 0.2 of the trigger.
  BodyId ground = Body(BodyType::Static, {0, -0.4f});
  ColliderId groundCol = Box(ground, {4, 0.2f}, false, 2);
  // Each StepEvents call advances the world, so these two lines are two steps in a row: the
  // overlap begins, then lasts.
  ASSERT_EQ(StepEvents()[0].phase, TriggerPhase::Enter);
  ASSERT_EQ(StepEvents()[0].phase, TriggerPhase::Stay);

  world.SetEnabled(col, false);
  std::vector<Seen> seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Exit);
  EXPECT_TRUE(StepEvents().empty()) << "a disabled trigger stays silent";

  // Nothing has moved, but the Exit closed the earlier overlap, so the next report must be Enter
  // and not Stay.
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
  // The pair has to be reported once before the destruction, or there would be no overlap to end.
  ASSERT_EQ(StepEvents().size(), 1u);

  world.DestroyBody(player);
  // A new collider may take the freed slot before the next step; it is a different collider.
  BodyId other = Body(BodyType::Kinematic, {0, 0});
  ColliderId reused = Box(other, {0.4f, 0.4f}, false, 9);
  // If the two handles compared equal, the new collider could pass for the old one and the step
  // could show a Stay instead of an Exit and an Enter.
  EXPECT_FALSE(reused == body);

  std::vector<Seen> seen = StepEvents();
  ASSERT_EQ(seen.size(), 2u) << Describe(seen);
  int exits = 0;
  int enters = 0;
  // The order of the two events and the side on which the player appears are left open, so the
  // loop counts matches on either side.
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

  // The layers are separated before the first step, so the pair has never overlapped and not even
  // an Exit is due.
  world.SetLayersCollide(3, 5, false);
  EXPECT_TRUE(StepEvents().empty()) << "layers 3 and 5 do not collide";
  world.SetLayersCollide(3, 5, true);
  EXPECT_EQ(StepEvents().size(), 1u);

  // Unlike the layer change above, this hits a pair already reported as overlapping, so one Exit
  // comes before the silence.
  world.IgnoreCollision(trigger, solid);
  std::vector<Seen> seen = StepEvents();
  ASSERT_EQ(seen.size(), 1u) << Describe(seen);
  EXPECT_EQ(seen[0].phase, TriggerPhase::Exit);
  EXPECT_TRUE(StepEvents().empty());
}

TEST_F(PhysicsTriggers, TwoTriggersMakeOnePairAndOwnBodyIsNotAnOverlap) {
  // Collider 2 lies wholly inside collider 1, so a 1–2 event would appear if colliders of the same
  // body were paired.
  BodyId a = Body(BodyType::Kinematic, {0, 0});
  Box(a, {1, 1}, true, 1);
  Box(a, {0.5f, 0.5f}, false, 2);  // the same body's own collider
  BodyId b = Body(BodyType::Kinematic, {0.2f, 0});
  Box(b, {1, 1}, true, 3);
  std::vector<Seen> seen = StepEvents();
  // 1–3 (two triggers, once) and 2–3 (the solid part of a inside b's trigger).
  ASSERT_EQ(seen.size(), 2u) << Describe(seen);
  // These checks fix the order as well: the lower number is a, and the pair 1–3 comes before 2–3.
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
  // The box corner nearest the centre is (0.4, 0.4), about 0.57 away and beyond the radius of 0.5.
  // After the move below it is (0.3, 0.2), about 0.36 away, so the shapes overlap.
  Box(player, {0.2f, 0.2f}, false, 2);
  EXPECT_TRUE(StepEvents().empty());
  world.SetTransform(player, {0.4f, 0.3f}, 0);
  EXPECT_EQ(StepEvents().size(), 1u);
}

TEST_F(PhysicsTriggers, OverlapsOfThingsThatNeverMoveStayReported) {
  // A static trigger with a Rigidbody on static ground: neither ever moves, the pair stays.
  BodyId zone = Body(BodyType::Static, {0, 0});
  Box(zone, {1, 1}, true, 1);
  BodyId ground = Body(BodyType::Static, {0, -0.4f});
  Box(ground, {4, 0.2f}, false, 2);
  ASSERT_EQ(StepEvents()[0].phase, TriggerPhase::Enter);
  // No position, size or flag changes in these steps, so a pass that looked only at changed
  // colliders would lose the Stay events.
  for (int i = 0; i < 5; ++i) {
    std::vector<Seen> seen = StepEvents();
    ASSERT_EQ(seen.size(), 1u) << "step " << i << ": " << Describe(seen);
    EXPECT_EQ(seen[0].phase, TriggerPhase::Stay);
  }
}

TEST_F(PhysicsTriggers, ItemThatTurnsSolidOrMovesKeepsItsOverlaps) {
  // Items without a Rigidbody: one is turned solid, one moved, one reshaped, while overlapping
  // a kinematic player's trigger.
  BodyId player = Body(BodyType::Kinematic, {0, 0});
  // The trigger spans x from -1.5 to 1.5 and covers all three items. Only the player has a
  // rigidbody, so the items make no pairs among themselves.
  Box(player, {3, 1}, true, 1);
  BodyId a = Body(BodyType::Static, {-1, 0}, false);
  ColliderId solid = Box(a, {0.4f, 0.4f}, true, 2);
  BodyId b = Body(BodyType::Static, {0, 0}, false);
  Box(b, {0.4f, 0.4f}, true, 3);
  BodyId c = Body(BodyType::Static, {1, 0}, false);
  ColliderId grows = Box(c, {0.4f, 0.4f}, true, 4);
  EXPECT_EQ(StepEvents().size(), 3u);

  // All three changes fall between the same two steps and leave each item inside the player's
  // trigger. An Exit followed by an Enter would mean that a change had dropped the pair. The item
  // turned solid still counts because the player's side is a trigger.
  world.SetTrigger(solid, false);
  world.SetTransform(b, {0.2f, 0.1f}, 0);
  world.SetBox(grows, {0, 0}, {0.6f, 0.6f});
  std::vector<Seen> seen = StepEvents();
  ASSERT_EQ(seen.size(), 3u) << Describe(seen);
  for (const Seen& e : seen)
    EXPECT_EQ(e.phase, TriggerPhase::Stay) << Describe(seen);
  EXPECT_EQ(world.Position(b), (Vec2{0.2f, 0.1f}));
  // The right edge is the centre 1 plus half the new width 0.6, which shows that the new size is
  // in use.
  EXPECT_EQ(world.Bounds(grows).max.x, 1.3f);

  // A dynamic crate now lands on the item that turned solid.
  BodyId crate = Body(BodyType::Dynamic, {-1, 1});
  // MakeBody set the scale to 0, so without this line the crate would hang at y = 1.
  world.SetGravityScale(crate, 1);
  Box(crate, {0.3f, 0.3f}, false, 5, 1);
  world.SetLayersCollide(1, 0, true);
  for (int i = 0; i < 100; ++i)
    world.Step();
  // The item's top is at 0.2 and half the crate is 0.15, so the crate's centre should come to rest
  // near 0.35.
  EXPECT_NEAR(world.Position(crate).y, 0.2f + 0.15f, 0.02f) << "it rests on the item";
}

// Random motion against a brute-force model: every step, the pairs reported must be exactly the
// overlapping pairs that qualify, with Enter, Stay and Exit from the model's previous step. Run
// with a few things changing per step and with most of them changing.
void MatchBruteForceModel(int movePercent) {
  PhysicsWorld world;
  // The handles drive the world; the three flags are the model's own record and stay as they are
  // set at creation.
  struct Thing {
    BodyId body;
    ColliderId collider;
    bool trigger;
    bool hasBody;
    bool kinematic;
  };
  std::mt19937 random(99);
  std::vector<Thing> things;
  // Centres on a 0.1 grid and half sizes of 0.175 keep every gap at least 0.05 away from 0.
  auto gridPoint = [&] {
    // Centre distances are multiples of 0.1 and two boxes meet at 0.35: a distance of 0.3 overlaps
    // by 0.05 and 0.4 leaves a gap of 0.05, so rounding cannot change the answer.
    return Vec2{static_cast<float>(std::uniform_int_distribution<int>(0, 40)(random)) * 0.1f,
                static_cast<float>(std::uniform_int_distribution<int>(0, 20)(random)) * 0.1f};
  };
  for (int i = 0; i < 60; ++i) {
    Thing t;
    // The remainders mix the kinds: of 60 things 12 are kinematic, 28 have a rigidbody and 30 are
    // triggers.
    t.kinematic = i % 5 == 0;
    t.hasBody = t.kinematic || i % 3 == 0;
    t.trigger = i % 2 == 0;
    t.body = MakeBody(world, t.kinematic ? BodyType::Kinematic : BodyType::Static, gridPoint(),
                      t.hasBody);
    t.collider =
        MakeBox(world, t.body, {0.35f, 0.35f}, t.trigger, static_cast<std::uint64_t>(i + 1));
    things.push_back(t);
  }
  using Pair = std::pair<std::uint64_t, std::uint64_t>;
  std::set<Pair> before;
  for (int step = 0; step < 300; ++step) {
    for (Thing& t : things) {
      // One roll decides all three changes, so they can coincide. At 4 percent, rolls 0 to 3 move
      // a thing, 7 and 57 toggle it, and 3, 28, 53 and 78 give a kinematic one a new velocity. At
      // 80 percent, roll 7 both moves and toggles.
      int roll = std::uniform_int_distribution<int>(0, 99)(random);
      if (roll < movePercent) world.SetTransform(t.body, gridPoint(), 0);
      if (roll % 50 == 7) world.SetEnabled(t.collider, !world.IsEnabled(t.collider));
      if (t.kinematic && roll % 25 == 3) {
        // 0.1 per step along one axis keeps the centres on the grid.
        float v = std::uniform_int_distribution<int>(-1, 1)(random) * 5.0f;
        world.SetVelocity(t.body, roll % 2 ? Vec2{v, 0} : Vec2{0, v});
      }
    }
    std::vector<Seen> seen = StepOnce(world);

    std::set<Pair> now;
    for (std::size_t i = 0; i < things.size(); ++i)
      for (std::size_t j = i + 1; j < things.size(); ++j) {
        const Thing& a = things[i];
        const Thing& b = things[j];
        if (!(a.trigger || b.trigger) || !(a.hasBody || b.hasBody)) continue;
        if (!world.IsEnabled(a.collider) || !world.IsEnabled(b.collider)) continue;
        // Bounds are read after the step, so the model judges the places where kinematic motion
        // has left the boxes.
        Rect ra = world.Bounds(a.collider);
        Rect rb = world.Bounds(b.collider);
        if (ra.min.x < rb.max.x && rb.min.x < ra.max.x && ra.min.y < rb.max.y &&
            rb.min.y < ra.max.y)
          now.insert({i + 1, j + 1});
      }
    // Multisets keep duplicates, so a pair reported twice in a step fails. The codes 0, 1 and 2
    // must equal the enum values of Enter, Stay and Exit, because the events are cast to int
    // below.
    std::multiset<std::tuple<int, std::uint64_t, std::uint64_t>> want;
    std::multiset<std::tuple<int, std::uint64_t, std::uint64_t>> got;
    for (const Pair& p : now)
      want.insert({before.count(p) ? 1 : 0, p.first, p.second});
    for (const Pair& p : before)
      if (!now.count(p)) want.insert({2, p.first, p.second});
    for (const Seen& e : seen)
      got.insert({static_cast<int>(e.phase), std::min(e.a, e.b), std::max(e.a, e.b)});
    // A mismatch returns from this helper only, so the caller still runs the next percentage.
    ASSERT_EQ(got, want) << movePercent << "% moving, step " << step << ": " << Describe(seen);
    before = now;
  }
}

TEST_F(PhysicsTriggers, EventsMatchABruteForceModelUnderRandomChanges) {
  for (int movePercent : {4, 80})
    MatchBruteForceModel(movePercent);
}

}  // namespace
}  // namespace eng
