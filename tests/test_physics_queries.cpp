// Ray casts, circle overlaps and bounds: layer masks, triggers, the start-inside rule.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "engine/physics/PhysicsWorld.h"

namespace eng {
namespace {

// Builds small scenes in a physics world and compares its answers with distances, normals and ids
// worked out by hand, or with a second way of asking the same question. A scene is made through
// the fixture's helpers, which tag each collider with a userData number, and a hit is recognised
// by that number or by the returned id. Most tests query without stepping the world, so creation,
// switching off and moving must show in the next query at once. Two tests use random scenes: one
// compares short rays with longer ones, the other compares two worlds that differ only in how
// crowded a layer is.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// GoogleTest builds a new fixture object for each test, so every test starts with an empty world
// and may reuse layers and userData numbers.
class PhysicsQueries : public ::testing::Test {
 protected:
  PhysicsWorld world;

  // Each call makes a body of its own, so the returned collider can be moved or switched off
  // alone; BodyOf leads back to that body. The position goes on the body and size is the full
  // width and height: size 1 at x = 2 covers 1.5 to 2.5.
  ColliderId Box(Vec2 position, Vec2 size, int layer, std::uint64_t data, bool trigger = false,
                 float angle = 0) {
    BodyDef body;
    body.position = position;
    body.angle = angle;
    body.hasRigidbody = false;
    ColliderDef def;
    def.size = size;
    def.layer = layer;
    def.isTrigger = trigger;
    def.userData = data;
    return world.CreateCollider(world.CreateBody(body), def);
  }
  // Unlike Box, this leaves hasRigidbody at the BodyDef default.
  ColliderId Circle(Vec2 position, float radius, int layer, std::uint64_t data) {
    BodyDef body;
    body.position = position;
    ColliderDef def;
    def.shape = ShapeType::Circle;
    def.radius = radius;
    def.layer = layer;
    def.userData = data;
    return world.CreateCollider(world.CreateBody(body), def);
  }
};

// The layer must be 0 to 31, since shifting a 32-bit value by 32 or more is undefined. Bit(3) is
// 8.
constexpr std::uint32_t Bit(int layer) {
  return 1u << layer;
}

TEST_F(PhysicsQueries, RayHitsTheClosestColliderOnTheMask) {
  Box({2, 0}, {1, 1}, 1, 10);  // left face at x = 1.5
  Box({5, 0}, {1, 1}, 2, 20);  // left face at x = 4.5
  struct Case {
    std::uint32_t mask;
    std::uint64_t expected;  // 0: no hit
    float distance;
  };
  const Case cases[] = {
      {kAllLayers, 10, 1.5f}, {Bit(1), 10, 1.5f}, {Bit(2), 20, 4.5f},
      {Bit(3), 0, 0},         {0, 0, 0},  // "Nothing"
  };
  for (const Case& c : cases) {
    auto hit = world.Raycast({0, 0}, {1, 0}, 10, c.mask);
    // 0 can stand for "no hit" because the two boxes carry 10 and 20. The continue keeps the
    // checks below from dereferencing an empty result.
    if (c.expected == 0) {
      EXPECT_FALSE(hit) << "mask " << c.mask;
      continue;
    }
    ASSERT_TRUE(hit) << "mask " << c.mask;
    EXPECT_EQ(hit->collider.userData, c.expected) << "mask " << c.mask;
    EXPECT_NEAR(hit->distance, c.distance, 1e-5) << "mask " << c.mask;
    // The ray starts at the origin and runs along +x, so the hit's x equals its distance.
    EXPECT_NEAR(hit->point.x, c.distance, 1e-5);
    EXPECT_EQ(hit->normal, Vec2(-1, 0));
    // The fraction is the share of the ray's length used: 1.5 of 10 gives 0.15.
    EXPECT_NEAR(hit->fraction, c.distance / 10, 1e-6);
  }
  EXPECT_FALSE(world.Raycast({0, 0}, {1, 0}, 1.4f)) << "the ray stops at its length";
  EXPECT_FALSE(world.Raycast({0, 0}, {-1, 0}, 10)) << "nothing behind the origin";
}

TEST_F(PhysicsQueries, RaysHitTriggersButNotDisabledColliders) {
  // The near face is at x = 0.9, well before the wall's at 2.5, so a ray that skipped triggers
  // would report the wall instead.
  ColliderId fruit = Box({1, 0}, {0.2f, 0.2f}, 0, 1, true);
  ColliderId wall = Box({3, 0}, {1, 1}, 0, 2);
  auto hit = world.Raycast({0, 0}, {1, 0}, kInfinity);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, fruit) << "triggers count for rays";

  // No Step follows, so the switch must take effect for the very next query.
  world.SetEnabled(fruit, false);
  hit = world.Raycast({0, 0}, {1, 0}, kInfinity);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, wall);
  world.SetEnabled(wall, false);
  EXPECT_FALSE(world.Raycast({0, 0}, {1, 0}, kInfinity));
}

TEST_F(PhysicsQueries, RayStartingInsideHitsAtDistanceZero) {
  ColliderId wall = Box({0, 0}, {1, 1}, 1, 1);
  ColliderId ball = Circle({5, 0}, 0.5f, 2, 2);
  // Lies farther along the +x rays, with its face at x = 7.5, and is never the right answer.
  Box({8, 0}, {1, 1}, 3, 3);
  struct Case {
    Vec2 origin;
    Vec2 direction;
    std::uint32_t mask;
    ColliderId expected;
  };
  const Case cases[] = {
      {{0.2f, 0.1f}, {1, 0}, kAllLayers, wall},
      {{0.2f, 0.1f}, {0, -3}, Bit(1), wall},  // direction is normalised
      {{5.1f, 0.2f}, {-1, 1}, kAllLayers, ball},
      {{0.5f, 0.0f}, {1, 0}, kAllLayers, wall},  // on the surface counts as inside
  };
  for (const Case& c : cases) {
    auto hit = world.Raycast(c.origin, c.direction, 10, c.mask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, c.expected);
    EXPECT_EQ(hit->distance, 0);
    EXPECT_EQ(hit->point, c.origin);
    // No surface is crossed when the ray starts inside, so the normal is the reversed unit
    // direction: {0, -3} gives (0, 1).
    EXPECT_EQ(hit->normal, -c.direction.Normalized());
  }
  // Outside the mask the wall around the origin is not there: the ray goes on to the ball.
  auto hit = world.Raycast({0.2f, 0}, {1, 0}, 10, Bit(2));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, ball);
  // The ball's near edge is at 5 - 0.5 = 4.5, and the ray starts at 0.2.
  EXPECT_NEAR(hit->distance, 4.3f, 1e-5);
}

TEST_F(PhysicsQueries, RayToInfinityIsPreciseFarAway) {
  Box({600, 2}, {1, 1}, 0, 1);  // left face at x = 599.5
  auto hit = world.Raycast({0.25f, 2}, {1, 0}, kInfinity);
  ASSERT_TRUE(hit);
  // Floats near 600 are about 0.00006 apart, so this tolerance leaves room for hardly more than
  // one rounding step.
  EXPECT_NEAR(hit->distance, 599.25f, 1e-4);
  EXPECT_NEAR(hit->point.x, 599.5f, 1e-4);
  // Dividing the distance by an infinite length would give 0, which the next check rules out; the
  // fraction must stay finite and positive even here.
  EXPECT_TRUE(std::isfinite(hit->fraction));
  EXPECT_GT(hit->fraction, 0);

  // A round target along a slanted ray: the far case where a long cast loses precision.
  Circle({300, 300}, 0.5f, 0, 2);
  hit = world.Raycast({0, 0}, {1, 1}, kInfinity, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.userData, 2u);
  // The centre is 300 * sqrt(2), about 424.26, away and the radius comes off that. The distance is
  // in world units, not in multiples of the unnormalised direction {1, 1}.
  EXPECT_NEAR(hit->distance, 300 * std::sqrt(2.0f) - 0.5f, 1e-4);

  // Huge and nonsense lengths never produce a NaN.
  for (float length : {kInfinity, 1e30f, -kInfinity, std::nanf("")}) {
    auto h = world.Raycast({0, 2}, {1, 0}, length);
    // Hit or no hit are both accepted, because the test does not settle what a negative or NaN
    // length means; it only demands finite numbers when there is a hit.
    if (h) {
      EXPECT_TRUE(std::isfinite(h->distance) && std::isfinite(h->fraction)) << length;
    }
  }
}

TEST_F(PhysicsQueries, ZeroDirectionIsAPointTest) {
  ColliderId wall = Box({0, 0}, {1, 1}, 0, 1);
  auto inside = world.Raycast({0.1f, 0.1f}, {0, 0}, 5);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->collider, wall);
  EXPECT_EQ(inside->distance, 0);
  // Normalising a zero vector can end in 0 / 0. The test leaves the normal's value open but not
  // its being a number.
  EXPECT_FALSE(std::isnan(inside->normal.x) || std::isnan(inside->normal.y));
  EXPECT_FALSE(world.Raycast({-3, 0}, {0, 0}, 5)) << "a point outside hits nothing";
  EXPECT_FALSE(world.Raycast({-3, 0}, {1, 0}, 0)) << "a ray of length 0 is a point too";
}

TEST_F(PhysicsQueries, RayAgainstRotatedBoxAndCircleGivesSurfaceNormal) {
  Circle({3, 0}, 1, 0, 1);
  auto hit = world.Raycast({0, 0}, {1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 2, 1e-5);
  EXPECT_EQ(hit->normal, Vec2(-1, 0));

  // A second world keeps the circle above out of this scene.
  PhysicsWorld tilted;
  BodyDef body;
  body.position = {0, -1};
  body.angle = 45 * kDeg2Rad;
  ColliderDef slope;
  slope.size = {2, 2};
  tilted.CreateCollider(tilted.CreateBody(body), slope);
  // Comes down at x = 0.5, right of the top corner, so it meets the face that looks up and to the
  // right, with normal (0.707, 0.707).
  hit = tilted.Raycast({0.5f, 3}, {0, -1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->normal.x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(hit->normal.y, std::sqrt(0.5f), 1e-5);
  // The diamond's top corner is at y = -1 + sqrt(2); at x = 0.5 the surface is 0.5 lower.
  EXPECT_NEAR(hit->point.y, -1 + std::sqrt(2.0f) - 0.5f, 1e-4);
}

TEST_F(PhysicsQueries, ShortRaysAgreeWithTheSameRayCastFarther) {
  // Rays up to 12 long take a path of their own; each must report what the first part of a
  // 20-long ray along the same line reports: the same collider at the same place, or nothing if
  // that hit lies beyond its end. Rotated boxes, triggers and circles, some overlapping.
  std::mt19937 random(7);
  // The order in which function arguments are evaluated is not fixed, nor is the distribution's
  // exact output, so another compiler or library may build another scene from the same seed. The
  // checks therefore compare two answers instead of stored ones.
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  for (int i = 0; i < 40; ++i) {
    if (i % 3 == 0)
      Circle({uniform(0, 10), uniform(0, 5)}, uniform(0.1f, 0.6f), i % 4, 100 + i);
    else
      Box({uniform(0, 10), uniform(0, 5)}, {uniform(0.1f, 1.5f), uniform(0.1f, 1.5f)}, i % 4,
          100 + i, i % 5 == 0, uniform(0, 3));
  }
  int hits = 0;
  int inside = 0;
  for (int r = 0; r < 3000; ++r) {
    Vec2 origin{uniform(-0.5f, 10.5f), uniform(-0.5f, 5.5f)};
    float angle = uniform(0, 6.2831853f);
    Vec2 dir{std::cos(angle), std::sin(angle)};
    // Two rays in three are at most 2 long, the rest reach up to 12, so none exceeds the length
    // this test is about.
    float reach = r % 3 ? uniform(0.01f, 2) : uniform(2, 12);
    // Odd rays see every layer. Even ones see a pair: r % 4 is then 0 or 2, giving layers 0 and 1
    // or layers 2 and 3.
    std::uint32_t mask = r % 2 ? kAllLayers : Bit(r % 4) | Bit((r + 1) % 4);
    auto shortHit = world.Raycast(origin, dir, reach, mask);
    auto longHit = world.Raycast(origin, dir, 20, mask);
    // With a reach of 2, a long hit at 1.5 must be found by the short ray too, while one at 2.5
    // must not.
    bool expectHit = longHit && longHit->distance <= reach - 1e-4f;
    // Within 0.0001 of the end, rounding alone decides whether the short ray gets there, so either
    // answer is allowed.
    if (longHit && std::fabs(longHit->distance - reach) <= 1e-4f) continue;  // at the very end
    ASSERT_EQ(shortHit.has_value(), expectHit) << "ray " << r;
    if (!expectHit) continue;
    ++hits;
    // An exact comparison works because a start inside reports a distance of exactly 0.
    inside += shortHit->distance == 0;
    // If the origin lies in two overlapping colliders, both are at distance 0, and the two casts
    // must still name the same one.
    EXPECT_EQ(shortHit->collider, longHit->collider) << "ray " << r;
    EXPECT_NEAR(shortHit->distance, longHit->distance, 1e-4f) << "ray " << r;
    EXPECT_NEAR(shortHit->point.x, longHit->point.x, 1e-4f) << "ray " << r;
    EXPECT_NEAR(shortHit->point.y, longHit->point.y, 1e-4f) << "ray " << r;
    EXPECT_NEAR(shortHit->normal.x, longHit->normal.x, 1e-4f) << "ray " << r;
    EXPECT_NEAR(shortHit->normal.y, longHit->normal.y, 1e-4f) << "ray " << r;
  }
  // Without these minimums the loop could pass with nearly all rays missing and nothing compared.
  EXPECT_GT(hits, 300);
  EXPECT_GT(inside, 30) << "rays starting inside colliders";
}

TEST_F(PhysicsQueries, CircleOverlapFindsCollidersOnTheMask) {
  Box({0, 0}, {1, 1}, 1, 1);
  Box({3, 0}, {1, 1}, 2, 2);
  Box({0, 3}, {1, 1}, 2, 3, true);
  ColliderId off = Box({-2, 0}, {1, 1}, 2, 4);
  world.SetEnabled(off, false);

  // The circle reaches left to 1.2 - 0.75 = 0.45, just inside the box's face at 0.5, and right to
  // 1.95, short of the box that starts at 2.5.
  EXPECT_EQ(world.OverlapCircle({1.2f, 0}, 0.75f, kAllLayers)->userData, 1u);
  EXPECT_FALSE(world.OverlapCircle({1.2f, 0}, 0.75f, Bit(2))) << "only layer 1 is in reach";
  EXPECT_FALSE(world.OverlapCircle({1.2f, 0}, 0.65f, kAllLayers)) << "0.05 short of the box";
  // A circle near the corner of a box but outside its rounded reach.
  EXPECT_FALSE(world.OverlapCircle({0.9f, 0.9f}, 0.5f, kAllLayers));

  EXPECT_EQ(world.OverlapCircleCount({0, 0}, 10, kAllLayers), 3) << "disabled one left out";
  EXPECT_EQ(world.OverlapCircleCount({0, 0}, 10, Bit(2)), 2) << "the trigger counts";
  std::array<ColliderId, 2> buffer;
  EXPECT_EQ(world.OverlapCircleAll({0, 0}, 10, kAllLayers, buffer), 2) << "capped by the span";
  std::array<ColliderId, 8> big;
  int n = world.OverlapCircleAll({0, 0}, 10, Bit(1) | Bit(2), big);
  // Must stop the test on a wrong count, because the loop below indexes the buffer with n.
  ASSERT_EQ(n, 3);
  std::uint64_t sum = 0;
  for (int i = 0; i < n; ++i)
    sum += big[i].userData;
  // 1 + 2 + 3. Summing leaves the order of the results open, and no other three of the four
  // numbers add up to 6.
  EXPECT_EQ(sum, 6u);
}

TEST_F(PhysicsQueries, QueriesOnAThinlyPeopledLayerAgreeWithTheTreeWalk) {
  // A layer with a few colliders is answered by testing them one by one; the same scene with
  // that layer crowded (by colliders that are switched off, far away) takes the tree's walk.
  // Both must give the same answers, exactly, after the layer's members came and went.
  constexpr int kFew = 5;
  PhysicsWorld crowded;
  std::mt19937 random(11);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  // The ids of one collider in the two worlds; an id is only used with the world that made it.
  struct Made {
    ColliderId here, there;
  };
  // The caller draws the random numbers once and this builds the same collider from them in both
  // worlds. Drawing inside the loop would give the worlds different scenes.
  auto both = [&](bool circle, Vec2 p, float size, int layer, std::uint64_t data, bool trigger,
                  float angle) {
    Made m;
    for (PhysicsWorld* w : {&world, &crowded}) {
      BodyDef body;
      body.position = p;
      body.angle = angle;
      // Solid colliders get a Rigidbody and triggers do not, so the layer holds both sorts.
      body.hasRigidbody = !trigger;
      ColliderDef def;
      def.shape = circle ? ShapeType::Circle : ShapeType::Box;
      def.radius = size * 0.5f;
      def.size = {size, size * 0.7f};
      def.layer = layer;
      def.isTrigger = trigger;
      def.userData = data;
      (w == &world ? m.here : m.there) = w->CreateCollider(w->CreateBody(body), def);
    }
    return m;
  };
  std::vector<Made> few;
  for (int i = 0; i < 60; ++i)
    both(i % 4 == 0, {uniform(0, 10), uniform(0, 5)}, uniform(0.2f, 1.5f), 1, 100 + i, i % 3 == 0,
         uniform(0, 3));
  for (int i = 0; i < 12; ++i)
    few.push_back(both(i % 2 == 0, {uniform(0, 10), uniform(0, 5)}, uniform(0.2f, 1), kFew, 200 + i,
                       i % 3 == 0, uniform(0, 3)));
  // Members leave (destroyed, moved to another layer), come (moved in), or stop counting
  // (collider or body switched off).
  for (PhysicsWorld* w : {&world, &crowded}) {
    // Picks the id that belongs to the world being changed, so both worlds go through the same
    // changes in the same order.
    auto id = [&](int i) { return w == &world ? few[i].here : few[i].there; };
    w->DestroyCollider(id(0));
    w->SetLayer(id(1), 1);
    w->SetEnabled(id(2), false);
    w->SetBodyEnabled(w->BodyOf(id(4)), false);  // a solid one: it has a body of its own
  }
  // Created on layer 1 and then moved, so it joins the thin layer through SetLayer and not at
  // creation. That layer now has 12 - 2 + 1 = 11 members, two of them switched off with their
  // collider or body.
  Made joined = both(false, {5, 2.5f}, 1, 1, 300, false, 0);
  world.SetLayer(joined.here, kFew);
  crowded.SetLayer(joined.there, kFew);
  for (int i = 0; i < 20; ++i) {
    BodyDef body;
    body.position = {1000 + i * 3.0f, 1000};
    ColliderDef def;
    def.layer = kFew;
    // Switched off, so these 20 can never be an answer; they only raise the layer's membership in
    // this world from 11 to 31.
    def.enabled = false;
    crowded.CreateCollider(crowded.CreateBody(body), def);
  }
  // Both worlds must take the same number of steps, or bodies that move would no longer be in the
  // same places.
  world.Step();
  crowded.Step();

  // Nothing is on layer 7 in either world, so the second mask names two layers but can find only
  // what the first one finds.
  const std::uint32_t masks[] = {Bit(kFew), Bit(kFew) | Bit(7)};
  int found = 0;
  for (int q = 0; q < 2000; ++q) {
    const std::uint32_t mask = masks[q % 2];
    Vec2 p{uniform(-0.5f, 10.5f), uniform(-0.5f, 5.5f)};
    float radius = uniform(0.05f, 2);
    ASSERT_EQ(world.OverlapCircleCount(p, radius, mask),
              crowded.OverlapCircleCount(p, radius, mask))
        << "query " << q;
    auto one = world.OverlapCircle(p, radius, mask);
    auto other = crowded.OverlapCircle(p, radius, mask);
    ASSERT_EQ(one.has_value(), other.has_value()) << "query " << q;
    // Which one of several comes first follows each world's own tree; a single one is the same.
    if (one && world.OverlapCircleCount(p, radius, mask) == 1) {
      EXPECT_EQ(one->userData, other->userData) << "query " << q;
    }
    float angle = uniform(0, 6.2831853f);
    Vec2 dir{std::cos(angle), std::sin(angle)};
    float reach = uniform(0.01f, 12);
    auto hit = world.Raycast(p, dir, reach, mask);
    auto hit2 = crowded.Raycast(p, dir, reach, mask);
    ASSERT_EQ(hit.has_value(), hit2.has_value()) << "ray " << q;
    if (!hit) continue;
    ++found;
    EXPECT_EQ(hit->collider.userData, hit2->collider.userData) << "ray " << q;
    // Compared exactly, with no tolerance: both ways of searching must end in the same arithmetic.
    EXPECT_EQ(hit->distance, hit2->distance) << "ray " << q;
    EXPECT_EQ(hit->normal, hit2->normal) << "ray " << q;
    // This and the next three checks catch both worlds being wrong in the same way, which
    // comparing them cannot show.
    EXPECT_NE(hit->collider.userData, 200u) << "destroyed";
    EXPECT_NE(hit->collider.userData, 201u) << "moved away";
    EXPECT_NE(hit->collider.userData, 202u) << "switched off";
    EXPECT_NE(hit->collider.userData, 204u) << "its body switched off";
  }
  EXPECT_GT(found, 100);
}

TEST_F(PhysicsQueries, BoundsFollowTheTransformAndSurviveDisable) {
  ColliderId box = Box({1, 2}, {2, 1}, 0, 1);
  Rect b = world.Bounds(box);
  EXPECT_EQ(b.min, Vec2(0, 1.5f)) << "exact size, no collision skin";
  EXPECT_EQ(b.max, Vec2(2, 2.5f));

  world.SetEnabled(box, false);
  // The collider stays switched off from here to the end of the test, so all the later bounds are
  // those of a disabled one.
  world.SetTransform(world.BodyOf(box), {5, 5}, 0);
  b = world.Bounds(box);
  EXPECT_EQ(b.Center(), Vec2(5, 5)) << "bounds of a disabled collider still move with it";
  EXPECT_EQ(b.Size(), Vec2(2, 1));

  world.SetTransform(world.BodyOf(box), {0, 0}, 90 * kDeg2Rad);
  b = world.Bounds(box);
  // A quarter turn swaps the 2 by 1 box to 1 by 2; the tolerance covers rounding in the angle.
  EXPECT_NEAR(b.Size().x, 1, 1e-5);
  EXPECT_NEAR(b.Size().y, 2, 1e-5);

  world.SetBox(box, {0.5f, 0}, {4, 4});
  b = world.Bounds(box);
  // The body is still turned by 90 degrees, so the offset (0.5, 0) becomes (0, 0.5).
  EXPECT_NEAR(b.Center().y, 0.5f, 1e-5) << "offset turns with the body";
  EXPECT_NEAR(b.Size().x, 4, 1e-5);
}

TEST_F(PhysicsQueries, PolygonsAreCheckedAndUsable) {
  struct Bad {
    const char* name;
    std::vector<Vec2> points;
  };
  // Each entry breaks one rule for a polygon: too few or too many points, not convex, no area, a
  // repeated point, crossing edges, or a NaN coordinate.
  const Bad bad[] = {
      {"two points", {{0, 0}, {1, 0}}},
      {"nine points",
       {{0, 0}, {1, 0}, {2, 0.1f}, {3, 0.3f}, {4, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}}},
      {"concave", {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}}},
      {"duplicate point", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}},
      {"self-crossing", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
      {"not finite", {{0, 0}, {1, 0}, {0, std::nanf("")}}},
  };
  // One body serves all the attempts, so a refused collider must leave it fit to take the good
  // slope afterwards.
  BodyId body = world.CreateBody({});
  for (const Bad& b : bad) {
    ColliderDef def;
    def.shape = ShapeType::Polygon;
    // Holds the full count even if the loop below stops at the end of the fixed array, so a list
    // that is too long is still announced as such.
    def.pointCount = static_cast<int>(b.points.size());
    for (std::size_t i = 0; i < b.points.size() && i < def.points.size(); ++i)
      def.points[i] = b.points[i];
    std::string error;
    ColliderId id = world.CreateCollider(body, def, &error);
    EXPECT_FALSE(world.IsValid(id)) << b.name;
    EXPECT_FALSE(error.empty()) << b.name;
  }

  // A slope from Tiled, clockwise: 0.5 rise over 2 to the right.
  ColliderDef slope;
  slope.shape = ShapeType::Polygon;
  slope.pointCount = 4;
  slope.points = {Vec2{0, 0}, Vec2{0, 0.5f}, Vec2{2, 1}, Vec2{2, 0}};
  std::string error;
  ColliderId id = world.CreateCollider(body, slope, &error);
  ASSERT_TRUE(world.IsValid(id)) << error;
  auto hit = world.Raycast({1, 3}, {0, -1}, kInfinity);
  ASSERT_TRUE(hit);
  // Halfway along, at x = 1, the top edge from 0.5 to 1 stands at 0.75.
  EXPECT_NEAR(hit->point.y, 0.75f, 1e-5);
  EXPECT_EQ(world.Bounds(id).max, Vec2(2, 1));

  ColliderDef layer;
  // Layers run from 0 to 31, one for each bit of a mask, so 32 is the first number out of range.
  // Validate needs no world and reports a problem as non-empty text.
  layer.layer = 32;
  EXPECT_FALSE(PhysicsWorld::Validate(layer).empty());
}

}  // namespace
}  // namespace eng
