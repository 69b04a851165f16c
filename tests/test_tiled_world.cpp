// Tiled pixels (y down) to world units (y up) at the art scale of 80 pixels per unit.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/TiledMap.h"

namespace {

using eng::TiledObject;
using eng::TiledShape;
using eng::Vec2;

// A 64-pixel-high map, as the fixture level.
eng::TiledToWorld Converter() {
  eng::TiledToWorld w;
  w.pixelsPerUnit = 80;
  // World y is (64 - pixel y) / 80 with this height, so pixel y 64 lands on 0 and pixel y 0 on
  // 0.8.
  w.mapPixelHeight = 64;
  return w;
}

// The tolerance absorbs float rounding in the division by 80. EXPECT rather than ASSERT lets a
// failure in x still report y.
void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5) << what;
}

TEST(TiledWorld, PointsFlipAboutTheMapBottom) {
  auto w = Converter();
  ExpectNear(w.Point(0, 64), {0, 0}, "bottom-left of the map is the origin");
  ExpectNear(w.Point(0, 0), {0, 0.8f}, "top-left is the map's height up");
  ExpectNear(w.Point(80, -16), {1, 1}, "above the map");
  ExpectNear(w.Size(16, 32), {0.2f, 0.4f}, "sizes scale without a flip");
  EXPECT_FLOAT_EQ(w.Rotation(90), -90) << "clockwise on screen is negative in the world";
}

TEST(TiledWorld, SlopePolygonInWorldAndLocalUnits) {
  TiledObject slope;
  slope.shape = TiledShape::Polygon;
  slope.x = 0;
  slope.y = 64;
  // Vertices are offsets from the object's position: {48, -16} sits at map pixel (48, 48), which
  // is (48 / 80, 16 / 80) = (0.6, 0.2).
  slope.points = {{0, 0}, {48, -16}, {48, 0}};
  auto w = Converter();
  auto world = w.WorldPoints(slope);
  ASSERT_EQ(world.size(), 3u);
  ExpectNear(world[0], {0, 0}, "foot of the slope");
  ExpectNear(world[1], {0.6f, 0.2f}, "top of the slope is up in the world");
  ExpectNear(world[2], {0.6f, 0}, "far corner");
  auto local = w.LocalPoints(slope);
  ExpectNear(local[1], {0.6f, 0.2f}, "relative to the object's position");
  ExpectNear(w.Center(slope), {0.4f, 0.2f / 3}, "centroid of the vertices");
}

TEST(TiledWorld, CentresOfRectanglesAndTileObjects) {
  auto w = Converter();
  TiledObject box;
  box.x = 32;
  box.y = 48;
  box.width = 16;
  box.height = 16;
  ExpectNear(w.Position(box), {0.4f, 0.2f}, "top-left corner");
  // The centre is half a size right and down, pixel (40, 56), so y is (64 - 56) / 80 = 0.1. The
  // tile below has the same numbers but goes half a size up, to pixel y 40 and world y 0.3.
  ExpectNear(w.Center(box), {0.5f, 0.1f}, "rectangle hangs down from its top-left");

  TiledObject tile = box;
  tile.shape = TiledShape::Tile;
  ExpectNear(w.Center(tile), {0.5f, 0.3f}, "tile object stands up from its bottom-left");

  TiledObject point;
  point.shape = TiledShape::Point;
  point.x = 96;
  point.y = 16;
  ExpectNear(w.Center(point), {1.2f, 0.6f}, "a point is its own centre");
}

TEST(TiledWorld, RotationTurnsClockwiseOnScreen) {
  auto w = Converter();
  TiledObject spike;
  spike.shape = TiledShape::Polygon;
  spike.x = 112;
  spike.y = 64;
  spike.rotation = 90;
  // A quarter turn clockwise with y down takes (x, y) to (-y, x). The tip (8, -8) becomes (8, 8),
  // so it lands on map pixel (120, 72), or (1.5, -0.1).
  spike.points = {{0, 0}, {8, -8}, {16, 0}};
  auto world = w.WorldPoints(spike);
  // Turned a quarter clockwise, the spike that pointed up now points right and its base runs down.
  ExpectNear(world[1], {1.5f, -0.1f}, "tip");
  ExpectNear(world[2], {1.4f, -0.2f}, "end of the base");
  ExpectNear(w.LocalPoints(spike)[2], {0, -0.2f}, "local end of the base");

  TiledObject box;
  box.width = 20;
  box.height = 10;
  box.y = 64;
  box.rotation = 90;
  // The unturned offset to the centre is (10, 5) pixels. Turning it about the corner at (0, 64)
  // gives (-5, 10), hence pixel (-5, 74), ten pixels below the map's bottom.
  ExpectNear(w.Center(box), {-5.0f / 80, -10.0f / 80}, "rotated about its top-left corner");
}

TEST(TiledWorld, UnusableScaleFallsBackToTheArtScale) {
  // Zero would divide by zero, a negative scale would mirror the world, and NAN would spread into
  // each coordinate.
  for (float bad : {0.0f, -4.0f, NAN, INFINITY}) {
    eng::TiledToWorld w;
    w.pixelsPerUnit = bad;
    w.mapPixelHeight = 0;
    Vec2 p = w.Point(80, -160);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << bad;
    ExpectNear(p, {1, 2}, "80 pixels per unit");
  }
}

TEST(TiledWorld, ConstructedFromAMap) {
  eng::TiledMap map;
  map.height = 10;
  map.tileHeight = 16;
  // The pixel height comes from the map: 10 rows of 16 pixels make 160, and 160 / 16 is 10 units.
  eng::TiledToWorld w(map, 16);
  ExpectNear(w.Point(0, 0), {0, 10}, "a map ten tiles high at one tile per unit");
}

}  // namespace
