// Bodies and solid contacts: force mode, mass, gravity scale, constraints, contact points,
// ignored pairs, stale handles and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace eng {
namespace {

// The default step is 0.02 s, which the expected numbers below rely on: 10 steps are 0.2 s and 50
// steps are 1 s.
constexpr float kStep = PhysicsWorld::kDefaultStep;

// Googletest builds a new fixture for each test, so each one starts with an empty world. Tests
// that loop over cases make their own world instead, to keep the cases from touching each other.
class PhysicsBodies : public ::testing::Test {
 protected:
  PhysicsWorld world;

  // Makes a body without a collider; Box adds one where contacts matter. With the default mass of
  // 1, a force and the acceleration it causes have the same number.
  BodyId Body(BodyType type, Vec2 position, float mass = 1, float gravityScale = 1) {
    BodyDef def;
    def.type = type;
    def.position = position;
    def.mass = mass;
    def.gravityScale = gravityScale;
    return world.CreateBody(def);
  }
  ColliderId Box(BodyId body, Vec2 size, std::uint64_t data = 0, int layer = 0) {
    ColliderDef def;
    def.size = size;
    def.userData = data;
    def.layer = layer;
    return world.CreateCollider(body, def);
  }
  // Ground whose top surface is at y = 0.
  ColliderId Ground(std::uint64_t data = 100, int layer = 0) {
    // The centre at -0.5 plus half the height of 1 puts the top at 0. The width of 20 reaches from
    // x = -10 to 10, wide enough for bodies placed side by side.
    return Box(Body(BodyType::Static, {0, -0.5f}), {20, 1}, data, layer);
  }
  // Sees only what the latest Step published, so a test that cares about several steps has to call
  // it after each one.
  int CountContacts(ContactPhase phase) const {
    int n = 0;
    for (const ContactEvent& e : world.ContactEvents())
      n += e.phase == phase;
    return n;
  }
};

TEST_F(PhysicsBodies, ForceActsOverOneStepAsForceTimesStepOverMass) {
  struct Case {
    float mass;
    Vec2 size;  // the collider's size must not change the result
    Vec2 force;
  };
  const Case cases[] = {
      {1, {1, 1}, {120, 35}},  // the hammer push: (2.4, 0.7)
      {2, {1, 1}, {120, 35}},  // half of it
      {1, {4, 0.2f}, {120, 35}},
      {2, {0.1f, 0.1f}, {-50, 0}},
  };
  for (const Case& c : cases) {
    PhysicsWorld fresh;
    BodyDef def;
    def.type = BodyType::Dynamic;
    def.mass = c.mass;
    // Without gravity the force is the only thing that can change the velocity.
    def.gravityScale = 0;
    BodyId body = fresh.CreateBody(def);
    ColliderDef box;
    box.size = c.size;
    fresh.CreateCollider(body, box);
    // The mass comes from the definition, not from the collider's area; the thin and tiny boxes in
    // the table would show a difference.
    EXPECT_EQ(fresh.Mass(body), c.mass);

    fresh.AddForce(body, c.force);
    fresh.Step(kStep);
    // For mass 2 and force -50 this gives -50 * 0.02 / 2 = -0.5.
    Vec2 expected = c.force * kStep / c.mass;
    EXPECT_NEAR(fresh.Velocity(body).x, expected.x, 1e-5) << "mass " << c.mass;
    EXPECT_NEAR(fresh.Velocity(body).y, expected.y, 1e-5) << "mass " << c.mass;
    // No force is added before this step. An unchanged velocity shows that the force was used up
    // and that nothing slows the body down.
    fresh.Step(kStep);
    EXPECT_NEAR(fresh.Velocity(body).x, expected.x, 1e-5) << "the force lasts one step only";
  }
}

TEST_F(PhysicsBodies, GravityScaleScalesTheFall) {
  for (float scale : {0.0f, 1.0f, 2.5f, -1.0f}) {
    PhysicsWorld fresh;
    BodyDef def;
    def.type = BodyType::Dynamic;
    def.gravityScale = scale;
    BodyId body = fresh.CreateBody(def);
    for (int i = 0; i < 10; ++i)
      fresh.Step(kStep);
    // Ten steps make 0.2 s, so scale 2.5 ends at -4.905 and scale -1 at +1.962, rising instead of
    // falling.
    EXPECT_NEAR(fresh.Velocity(body).y, -9.81f * scale * 0.2f, 1e-4) << "scale " << scale;
  }
  // It keeps the default gravity scale of 1, so its type alone is what holds it still.
  BodyId kinematic = Body(BodyType::Kinematic, {0, 0});
  world.Step(kStep);
  EXPECT_EQ(world.Velocity(kinematic), Vec2(0, 0)) << "gravity never pulls a kinematic body";
}

TEST_F(PhysicsBodies, FrozenAxesStayPutAndCanBeReleased) {
  BodyId body = Body(BodyType::Dynamic, {0, 5});
  Box(body, {0.5f, 0.5f});
  world.SetConstraints(body, kFreezePositionY);
  world.SetVelocity(body, {1, 3});
  // One second of travel: the free x gains 1 unit at speed 1, while the upward 3 must have no
  // effect.
  for (int i = 0; i < 50; ++i)
    world.Step(kStep);
  EXPECT_NEAR(world.Position(body).y, 5, 1e-6) << "frozen y does not fall";
  EXPECT_NEAR(world.Position(body).x, 1, 1e-4) << "free x keeps moving";
  // Exactly zero: freezing an axis removes its velocity as well, so no hidden speed is left to
  // burst out on release.
  EXPECT_EQ(world.Velocity(body).y, 0);

  // Each call replaces the whole set of constraints, so freezing x here also releases y.
  world.SetConstraints(body, kFreezePositionX);
  // On a free axis this force would add 500 * 0.02 = 10 to the speed and move the body 0.2 in one
  // step, far beyond the tolerance below.
  world.AddForce(body, {500, 0});
  world.Step(kStep);
  EXPECT_NEAR(world.Position(body).x, 1, 1e-4) << "a push cannot move a frozen x";
  EXPECT_LT(world.Position(body).y, 5) << "released y falls";

  world.SetConstraints(body, kFreezeAll);
  world.SetAngularVelocity(body, 3);
  Vec2 before = world.Position(body);
  for (int i = 0; i < 10; ++i)
    world.Step(kStep);
  // Compared exactly, since a fully frozen body must not drift even by rounding.
  EXPECT_EQ(world.Position(body), before);
  EXPECT_EQ(world.Angle(body), 0) << "frozen rotation never turns";

  world.SetConstraints(body, kConstraintsNone);
  // The spin is set again after the release; at 3 radians per second one step turns the body by
  // about 0.06.
  world.SetAngularVelocity(body, 3);
  world.Step(kStep);
  EXPECT_GT(world.Angle(body), 0) << "a released body turns; its inertia comes from its box";
  EXPECT_EQ(world.Mass(body), 1) << "constraints leave the mass alone";
}

TEST_F(PhysicsBodies, FreezeRotationHoldsAgainstOffCentreHits) {
  Ground();
  // The bottom edge starts 0.01 above the ground, so the box has all but settled when it is hit.
  BodyId box = Body(BodyType::Dynamic, {0, 0.26f});
  Box(box, {0.5f, 0.5f});
  world.SetConstraints(box, kFreezeRotation);
  BodyId ball = Body(BodyType::Dynamic, {-1, 0.45f});
  Box(ball, {0.1f, 0.1f});
  // The gap of 0.7 takes about five steps at speed 8. The ball drops only some 0.05 on the way and
  // still strikes above the box's centre, which would tip a box free to turn.
  world.SetVelocity(ball, {8, 0});  // strikes the upper corner
  for (int i = 0; i < 30; ++i)
    world.Step(kStep);
  EXPECT_EQ(world.Angle(box), 0);
}

TEST_F(PhysicsBodies, TypeChangesAtRunTime) {
  Ground();
  // A static body is given a mass of 2 although it does not use it yet; the value must come into
  // force once the type changes.
  BodyId boulder = Body(BodyType::Static, {0, 3}, 2);
  Box(boulder, {0.5f, 0.5f});
  world.Step(kStep);
  EXPECT_EQ(world.Position(boulder), Vec2(0, 3)) << "a static boulder hangs";

  world.SetType(boulder, BodyType::Dynamic);
  EXPECT_EQ(world.Mass(boulder), 2) << "mass survives the type change";
  // The fall of 2.75 takes about 0.75 s, so two seconds leave time to settle. At rest the centre
  // is half the box height, 0.25, above the ground.
  for (int i = 0; i < 100; ++i)
    world.Step(kStep);
  EXPECT_NEAR(world.Position(boulder).y, 0.25f, 0.03f) << "the released boulder lands";

  world.SetType(boulder, BodyType::Kinematic);
  // A kinematic body moves at the speed it was given; gravity would have taken about 0.2 off it in
  // this step.
  world.SetVelocity(boulder, {0, 1});
  world.Step(kStep);
  EXPECT_EQ(world.Velocity(boulder), Vec2(0, 1));
  EXPECT_EQ(world.Type(boulder), BodyType::Kinematic);
}

TEST_F(PhysicsBodies, BoxLandingOnGroundReportsContactPoint) {
  ColliderId ground = Ground(100);
  BodyId box = Body(BodyType::Dynamic, {1, 1});
  ColliderId col = Box(box, {0.4f, 0.4f}, 7);

  const ContactEvent* landing = nullptr;
  std::vector<ContactEvent> seen;
  // The bottom edge falls 0.8, which takes about 20 steps. The limit of 100 keeps a missed contact
  // from looping forever.
  for (int i = 0; i < 100 && !landing; ++i) {
    world.Step(kStep);
    for (const ContactEvent& e : world.ContactEvents()) {
      seen.push_back(e);
      if (e.phase == ContactPhase::Begin) landing = &seen.back();
    }
  }
  ASSERT_NE(landing, nullptr) << "the box never touched the ground";
  // Which collider is a and which is b is not fixed, so the checks here and below accept either
  // order.
  EXPECT_TRUE((landing->a == ground && landing->b == col) ||
              (landing->a == col && landing->b == ground));
  EXPECT_EQ(landing->a == ground ? landing->bodyB : landing->bodyA, box);
  ASSERT_GE(landing->pointCount, 1);
  for (int i = 0; i < landing->pointCount; ++i) {
    EXPECT_NEAR(landing->points[i].y, 0, 0.02f) << "contact on the ground's surface";
    // Half the box width of 0.4 on each side of x = 1.
    EXPECT_NEAR(landing->points[i].x, 1, 0.2f + 1e-4f) << "under the box";
  }
  // The normal points from a to b, so it is turned round when the ground is b.
  float ny = landing->a == ground ? landing->normal.y : -landing->normal.y;
  EXPECT_NEAR(ny, 1, 1e-4) << "normal from ground to box points up";

  // Lifted away through its transform, the contact ends at the next step.
  world.SetTransform(box, {1, 3}, 0);
  world.Step(kStep);
  EXPECT_EQ(CountContacts(ContactPhase::End), 1);
}

TEST_F(PhysicsBodies, ReshapingARestingBoxKeepsItsContact) {
  Ground();
  BodyId box = Body(BodyType::Dynamic, {0, 0.2f});
  ColliderId col = Box(box, {0.4f, 0.4f});
  for (int i = 0; i < 20; ++i)
    world.Step(kStep);
  // The new offset and size keep the bottom edge in place: 0.2 + 0.1 - 0.3 = 0. The box grows
  // upwards and sideways, so nothing gives the contact a reason to end.
  world.SetBox(col, {0, 0.1f}, {0.6f, 0.6f});  // the object grew
  for (int i = 0; i < 20; ++i) {
    world.Step(kStep);
    // Checked after each step, because a contact that ended and began again would not show in the
    // last step alone.
    EXPECT_EQ(CountContacts(ContactPhase::End), 0) << "step " << i;
  }
  EXPECT_NEAR(world.Bounds(col).min.y, 0, 0.03f) << "the bigger box rests on the ground";
  EXPECT_NEAR(world.Bounds(col).Size().x, 0.6f, 1e-5);
}

TEST_F(PhysicsBodies, IgnoredPairsNeverTouchAndEndAnExistingContact) {
  ColliderId ground = Ground();
  BodyId a = Body(BodyType::Dynamic, {0, 0.5f});
  ColliderId ca = Box(a, {0.4f, 0.4f});
  BodyId b = Body(BodyType::Dynamic, {2, 0.5f});
  ColliderId cb = Box(b, {0.4f, 0.4f});
  world.IgnoreCollision(ca, ground);
  for (int i = 0; i < 60; ++i) {
    // Repeating the call must be harmless: it neither piles up nor brings the contact back.
    world.IgnoreCollision(ca, ground);  // every frame, as the game does
    world.Step(kStep);
  }
  // In 1.2 s a free fall covers about 7 units, so -1 is passed by a wide margin.
  EXPECT_LT(world.Position(a).y, -1) << "ignored box fell through";
  EXPECT_NEAR(world.Position(b).y, 0.2f, 0.03f) << "the other box rests";
  EXPECT_TRUE(world.IsIgnoring(ground, ca)) << "the pair has no order";

  // This pair is already touching, unlike the first one, so the ignore has to end a live contact.
  world.IgnoreCollision(cb, ground);
  world.Step(kStep);
  EXPECT_EQ(CountContacts(ContactPhase::End), 1) << "the resting contact ended";
  for (int i = 0; i < 30; ++i)
    world.Step(kStep);
  EXPECT_LT(world.Position(b).y, 0) << "and it falls";

  // One call undoes the ignore although it was set 61 times; the pair is either ignored or not,
  // never counted.
  world.IgnoreCollision(ca, ground, false);
  EXPECT_FALSE(world.IsIgnoring(ca, ground));
  // The collider goes while its ignore with the ground is still set, so the entry has to be
  // removed along with it.
  world.DestroyCollider(cb);
  EXPECT_FALSE(world.IsIgnoring(cb, ground)) << "destroyed colliders leave no ignore behind";
}

TEST_F(PhysicsBodies, LayerMatrixAndDisabledCollidersLetBodiesPass) {
  ColliderId ground = Ground(100, 2);
  BodyId crate = Body(BodyType::Dynamic, {0, 0.5f});
  Box(crate, {0.4f, 0.4f}, 1, 4);
  BodyId ghost = Body(BodyType::Dynamic, {3, 0.5f});
  Box(ghost, {0.4f, 0.4f}, 2, 5);
  // Only layers 2 and 5 are parted; the crate on layer 4 still meets the ground and serves as the
  // control.
  world.SetLayersCollide(2, 5, false);
  EXPECT_FALSE(world.LayersCollide(5, 2)) << "the matrix is symmetric";
  for (int i = 0; i < 40; ++i)
    world.Step(kStep);
  EXPECT_NEAR(world.Position(crate).y, 0.2f, 0.03f);
  EXPECT_LT(world.Position(ghost).y, 0);

  world.SetEnabled(ground, false);
  world.Step(kStep);
  // The ghost fell past the ground without a contact, so the crate's is the only one that can end.
  EXPECT_EQ(CountContacts(ContactPhase::End), 1) << "disabling ends the crate's contact";
  for (int i = 0; i < 20; ++i)
    world.Step(kStep);
  EXPECT_LT(world.Position(crate).y, 0);
}

TEST_F(PhysicsBodies, ContactsEndedBetweenStepsArriveWithTheNextStep) {
  Ground();
  BodyId box = Body(BodyType::Dynamic, {0, 0.2f});
  ColliderId col = Box(box, {0.4f, 0.4f}, 9);
  for (int i = 0; i < 10; ++i)
    world.Step(kStep);
  // The handle turns invalid at once, but the end of the contact is held back until the next step
  // publishes it.
  world.DestroyCollider(col);
  EXPECT_FALSE(world.IsValid(col));
  EXPECT_EQ(CountContacts(ContactPhase::End), 0) << "nothing is published outside a step";
  world.Step(kStep);
  ASSERT_EQ(CountContacts(ContactPhase::End), 1);
  const ContactEvent& end = world.ContactEvents()[0];
  // The event still carries the user data although the collider is gone, so a listener should
  // identify it by that and not by looking up the handle.
  EXPECT_TRUE(end.a.userData == 9 || end.b.userData == 9) << "the ended contact names it";
  // An ended contact is reported once; the next step starts with a new list.
  world.Step(kStep);
  EXPECT_TRUE(world.ContactEvents().empty());
}

TEST_F(PhysicsBodies, StaleHandlesAreDetectedAndHarmless) {
  BodyId body = Body(BodyType::Dynamic, {0, 0});
  ColliderId col = Box(body, {1, 1});
  world.DestroyBody(body);
  EXPECT_FALSE(world.IsValid(body));
  EXPECT_FALSE(world.IsValid(col)) << "colliders die with their body";
  BodyId reused = Body(BodyType::Dynamic, {4, 4});
  // A handle is a slot index plus a generation. The slot is reused at once, so only the generation
  // tells the old handle from the new one.
  EXPECT_EQ(reused.index, body.index);
  EXPECT_FALSE(reused == body) << "the reused slot has a new generation";
  // Calls through the stale handle must do nothing. If only the index were checked, they would
  // move or destroy the body now living in that slot.
  world.SetVelocity(body, {5, 5});
  world.SetTransform(body, {9, 9}, 0);
  world.DestroyBody(body);
  EXPECT_TRUE(world.IsValid(reused));
  EXPECT_EQ(world.Position(reused), Vec2(4, 4));
  EXPECT_FALSE(world.IsValid(BodyId{})) << "a default handle names nothing";

  std::string error;
  // A failed creation is reported in two ways: the returned handle is not valid, and the error
  // text is filled in.
  EXPECT_FALSE(world.IsValid(world.CreateCollider(body, {}, &error)));
  EXPECT_FALSE(error.empty());
}

TEST_F(PhysicsBodies, RestartKeepsSettingsAndLeavesOldHandlesStale) {
  world.SetGravity({0, -5});
  world.SetLayersCollide(1, 2, false);
  BodyId a = Body(BodyType::Dynamic, {0, 0});
  BodyId b = Body(BodyType::Static, {2, 0});
  ColliderId ca = Box(a, {1, 1});
  Box(b, {1, 1});
  BodyId c = Body(BodyType::Static, {4, 0});
  world.Step();
  // Slot 1 is freed before slot 2, so handing out the most recently freed slot would give 2 below.
  // The refused restart still leaves the lowest free slot first in line.
  world.DestroyBody(b);
  world.DestroyBody(c);
  EXPECT_FALSE(world.Restart()) << "a body is left: the world goes on";
  EXPECT_TRUE(world.IsValid(a));
  EXPECT_TRUE(world.IsValid(ca));
  BodyId next = Body(BodyType::Static, {0, 3});
  EXPECT_EQ(next.index, b.index) << "but the lowest free slot comes first";
  world.DestroyBody(next);
  world.DestroyBody(a);
  // Restart succeeds only now that the last body has been destroyed.
  EXPECT_TRUE(world.Restart());
  EXPECT_EQ(world.BodyCount(), 0);
  // Gravity and the layer matrix belong to the world and not to its bodies, so they survive the
  // restart.
  EXPECT_EQ(world.Gravity(), Vec2(0, -5));
  EXPECT_FALSE(world.LayersCollide(1, 2));
  // Slots are handed out from the lowest, as in a new world, with generations that go on.
  BodyId first = Body(BodyType::Dynamic, {0, 0});
  ColliderId firstCollider = Box(first, {1, 1}, 7);
  // Slot 0 again, as it was for a. The generation must not start over, or the old handle would
  // suddenly name this body.
  EXPECT_EQ(first.index, 0u);
  EXPECT_EQ(firstCollider.index, 0u);
  EXPECT_EQ(a.index, 0u);
  EXPECT_FALSE(world.IsValid(a)) << "the old handle of slot 0 stays stale";
  EXPECT_FALSE(world.IsValid(ca));
  EXPECT_TRUE(world.IsValid(firstCollider));
  world.Step();
  EXPECT_LT(world.Velocity(first).y, 0) << "the new world steps with the kept gravity";
}

TEST_F(PhysicsBodies, NonFiniteInputsNeverReachTheSimulation) {
  BodyId body = Body(BodyType::Dynamic, {0, 0});
  Box(body, {1, 1});
  float nan = std::nanf("");
  float inf = INFINITY;
  // Each setter gets a NaN or an infinity, since a single one that got into the solver would
  // spread to whatever the body touches.
  world.SetVelocity(body, {nan, 0});
  world.AddForce(body, {inf, 0});
  world.SetTransform(body, {nan, nan}, nan);
  world.SetMass(body, nan);
  world.SetGravityScale(body, inf);
  world.Step(kStep);
  Vec2 p = world.Position(body);
  Vec2 v = world.Velocity(body);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y));
  // The refused mass leaves the earlier value in place.
  EXPECT_EQ(world.Mass(body), 1);
}

// A small world of falling, sliding and turning boxes, stepped n times; returns a hash of
// every body's position, angle and velocity bits.
std::uint64_t RunScene(int steps) {
  // The world is local, so nothing is carried from one run to the next.
  PhysicsWorld w;
  BodyDef groundDef;
  groundDef.position = {0, -0.5f};
  ColliderDef groundBox;
  groundBox.size = {30, 1};
  groundBox.friction = 0.4f;
  w.CreateCollider(w.CreateBody(groundDef), groundBox);
  std::vector<BodyId> bodies;
  for (int i = 0; i < 20; ++i) {
    BodyDef def;
    // Bodies 0, 5, 10 and 15 are kinematic; the other sixteen fall and collide with them and with
    // each other.
    def.type = i % 5 == 0 ? BodyType::Kinematic : BodyType::Dynamic;
    // Seven columns from x = -1.5 to 1.2, each body 0.3 higher than the one before, so they land
    // on one another and keep the solver busy.
    def.position = {static_cast<float>(i % 7) * 0.45f - 1.5f, 0.5f + static_cast<float>(i) * 0.3f};
    def.angle = static_cast<float>(i) * 0.1f;
    def.velocity = {static_cast<float>(i % 3) - 1, 0};
    def.mass = 1 + static_cast<float>(i % 4);
    BodyId b = w.CreateBody(def);
    ColliderDef col;
    // Odd bodies are circles and even ones boxes, which mixes the kinds of contact.
    col.shape = i % 2 ? ShapeType::Circle : ShapeType::Box;
    col.size = {0.3f, 0.4f};
    col.radius = 0.2f;
    col.friction = 0.3f;
    w.CreateCollider(b, col);
    bodies.push_back(b);
  }
  for (int s = 0; s < steps; ++s) {
    // Body 3 is dynamic with mass 4, so this push adds (0.4, 0.2) to its velocity. It brings an
    // outside call into the middle of the run.
    if (s == 30) w.AddForce(bodies[3], {80, 40});
    w.Step(kStep);
  }
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  auto mix = [&hash](float f) {
    std::uint32_t bits;
    // The raw bits are hashed, not a rounded value, so a difference in the last bit of any number
    // shows.
    std::memcpy(&bits, &f, sizeof bits);
    // Goes from the lowest byte to the highest by shifting. The multiplication wraps around at 64
    // bits, which is well defined for unsigned numbers.
    for (int i = 0; i < 4; ++i)
      hash = (hash ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
  };
  // Follows the order of creation, as the hash depends on the order of its input.
  for (BodyId b : bodies) {
    mix(w.Position(b).x);
    mix(w.Position(b).y);
    mix(w.Angle(b));
    mix(w.Velocity(b).x);
    mix(w.Velocity(b).y);
  }
  return hash;
}

TEST(PhysicsDeterminism, SameCallsGiveTheSameWorld) {
  std::uint64_t first = RunScene(200);
  // Two runs are compared with each other and not with a stored number, so the test demands
  // repeatable results but no particular ones.
  EXPECT_EQ(first, RunScene(200));
  // Guards against a hash that misses changes. Bodies 0, 5 and 15 are kinematic and drift at speed
  // 1, so one step fewer leaves them in other places even if the pile has come to rest.
  EXPECT_NE(first, RunScene(199)) << "the hash sees a single step";
}

}  // namespace
}  // namespace eng
