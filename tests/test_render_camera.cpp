/*
 * Checks the arithmetic that takes a point from the world to the 854×480 canvas and on to a window
 * of another shape. OrthoCamera converts between world, viewport, screen and canvas,
 * ComputeLetterbox fits the canvas into the window, and PlaceSprite uses the camera to turn a
 * sprite and its placement into a canvas rectangle. The functions are called directly with
 * hand-worked numbers, without a device or a texture. World and screen y grow upwards while canvas
 * y grows downwards, which explains most of the sign changes in the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/OrthoCamera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"

namespace {

using eng::Vec2;

// Conversions go through float divisions, so results are compared within a thousandth instead of
// exactly.
void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

eng::OrthoCamera CameraAt(Vec2 position) {
  eng::OrthoCamera camera;
  camera.position = position;
  return camera;
}

TEST(RenderCamera, ShowsThreeUnitsHighAtOneHundredSixtyPixelsAUnit) {
  eng::OrthoCamera camera;
  EXPECT_FLOAT_EQ(camera.PixelsPerUnit(), eng::kCanvasPixelsPerUnit);
  // The height is 480 / 160 = 3 units, and the width follows from the canvas shape: 854 / 160 =
  // 5.34.
  EXPECT_NEAR(2 * camera.HalfWidth(), 854.0f / 160.0f, 1e-4f);
}

// The camera is off centre on both axes so that a forgotten offset or sign shows up. Half the
// height is 1.5, hence world y from -3.5 to -0.5 around -2.
TEST(RenderCamera, ViewportCornersAroundAnOffCentreCamera) {
  auto camera = CameraAt({10, -2});
  float halfWidth = 854.0f / 320.0f;
  struct Case {
    Vec2 viewport;
    Vec2 world;
    Vec2 canvas;
    const char* what;
  } cases[] = {
      {{0, 0}, {10 - halfWidth, -3.5f}, {0, 480}, "bottom-left"},
      {{1, 1}, {10 + halfWidth, -0.5f}, {854, 0}, "top-right"},
      {{0, 1}, {10 - halfWidth, -0.5f}, {0, 0}, "top-left"},
      {{0.5f, 0.5f}, {10, -2}, {427, 240}, "centre"},
  };
  for (const Case& c : cases) {
    ExpectNear(camera.ViewportToWorld(c.viewport), c.world, c.what);
    ExpectNear(camera.WorldToViewport(c.world), c.viewport, c.what);
    ExpectNear(camera.WorldToCanvas(c.world), c.canvas, c.what);
    ExpectNear(camera.CanvasToWorld(c.canvas), c.world, c.what);
  }
}

TEST(RenderCamera, ScreenCountsFromTheBottomLeftCanvasFromTheTopLeft) {
  auto camera = CameraAt({0, 0});
  ExpectNear(camera.ScreenToWorld({0, 0}), camera.ViewportToWorld(0, 0), "screen origin");
  ExpectNear(camera.ScreenToWorld({854, 480}), camera.ViewportToWorld(1, 1), "screen top-right");
  // One unit up in the world is 160 pixels up on screen and 160 pixels towards the top of the
  // canvas.
  Vec2 up = {0.5f, 1};
  EXPECT_NEAR(camera.WorldToScreen(up).y - camera.WorldToScreen({0.5f, 0}).y, 160, 1e-3f);
  EXPECT_NEAR(camera.WorldToCanvas(up).y - camera.WorldToCanvas({0.5f, 0}).y, -160, 1e-3f);
  ExpectNear(camera.ScreenToWorld(camera.WorldToScreen({1.25f, -0.75f})), {1.25f, -0.75f},
             "screen round trip");
}

// The size ends up as a divisor in the conversion, and a NaN would spread into each position
// worked out from it.
TEST(RenderCamera, ZeroSizeDoesNotProduceNaN) {
  eng::OrthoCamera camera;
  camera.orthographicSize = 0;
  Vec2 c = camera.WorldToCanvas({1, 1});
  EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
}

TEST(RenderLetterbox, MapsWindowsOfEveryShape) {
  // Both modes take the smaller ratio of the sides; IntegerWhenFits then rounds it down if it is
  // at least 1. For 1920×1080 that is min(2.248, 2.25), so 2, giving 1708×960 with bars of (1920 -
  // 1708) / 2 = 106 and 60. Fit keeps the fraction, and pixel sizes are cut to whole numbers: 480
  // × 2.248 = 1079.16 becomes 1079.
  struct Case {
    int w, h;
    eng::ScaleMode mode;
    float scale, x, y, width, height;
  } cases[] = {
      {854, 480, eng::ScaleMode::IntegerWhenFits, 1, 0, 0, 854, 480},
      {1920, 1080, eng::ScaleMode::IntegerWhenFits, 2, 106, 60, 1708, 960},
      {1000, 1000, eng::ScaleMode::IntegerWhenFits, 1, 73, 260, 854, 480},
      {2400, 1080, eng::ScaleMode::IntegerWhenFits, 2, 346, 60, 1708, 960},
      // Smaller than the canvas: shrinks to fit instead of cropping.
      {427, 240, eng::ScaleMode::IntegerWhenFits, 0.5f, 0, 0, 427, 240},
      {1920, 1080, eng::ScaleMode::Fit, 1920.0f / 854, 0, 0, 1920, 1079},
      {2400, 1080, eng::ScaleMode::Fit, 2.25f, 239, 0, 1921, 1080},
  };
  for (const Case& c : cases) {
    auto box = eng::ComputeLetterbox(c.w, c.h, c.mode);
    std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_NEAR(box.scale, c.scale, 1e-4f) << what;
    EXPECT_EQ(box.x, c.x) << what;
    EXPECT_EQ(box.y, c.y) << what;
    EXPECT_EQ(box.width, c.width) << what;
    EXPECT_EQ(box.height, c.height) << what;
    ExpectNear(box.WindowToCanvas({box.x, box.y}), {0, 0}, what.c_str());
    ExpectNear(box.WindowToCanvas({box.x + 854 * box.scale, box.y + 480 * box.scale}), {854, 480},
               what.c_str());
  }
  // A pointer on the bar lands outside the canvas, so it hits no button.
  Vec2 onBar = eng::ComputeLetterbox(1000, 1000).WindowToCanvas({500, 100});
  // The picture starts well below window y 100 in either mode, so the canvas y comes out negative.
  EXPECT_LT(onBar.y, 0);
}

// The texture number is a mere handle here; placement reads the rectangle, pivot and scale and
// loads nothing.
eng::Sprite HeroSprite() {
  eng::Sprite sprite;
  sprite.texture = 1;
  sprite.rect = {0, 0, 16, 32};
  sprite.pivot = {0.5f, 1};  // feet
  return sprite;
}

TEST(RenderSpritePlacement, PivotSitsOnThePositionWhateverTheFlipOrTurn) {
  auto camera = CameraAt({0, 0});
  auto sprite = HeroSprite();
  // 16×32 art pixels at 80 per unit are 32×64 canvas pixels.
  eng::SpritePlacement placement;
  placement.position = {1, 0};
  auto draw = eng::PlaceSprite(sprite, placement, camera);
  ExpectNear(draw.size, {32, 64}, "size");
  // One unit right is 160 pixels from the centre at 427. The feet are at y 240, so the middle of
  // the 64-pixel body is 32 higher, at 208.
  ExpectNear(draw.centre, {427 + 160, 240 - 32}, "feet on the position");

  placement.scale = {-1, 1};  // facing left
  draw = eng::PlaceSprite(sprite, placement, camera);
  EXPECT_TRUE(draw.flipX);
  ExpectNear(draw.centre, {427 + 160, 240 - 32}, "mirrored about the pivot");

  placement.scale = {1, -1};  // upside down hangs below its feet
  draw = eng::PlaceSprite(sprite, placement, camera);
  EXPECT_TRUE(draw.flipY);
  ExpectNear(draw.centre, {427 + 160, 240 + 32}, "flipped vertically");

  placement.scale = {1, 1};
  placement.rotationDegrees = 90;  // anticlockwise: the body points left
  draw = eng::PlaceSprite(sprite, placement, camera);
  // World angles turn anticlockwise, but with y pointing down the same turn has the opposite sign
  // on the canvas.
  EXPECT_FLOAT_EQ(draw.angleDegrees, -90);
  ExpectNear(draw.centre, {427 + 160 - 32, 240}, "turned about the feet");
}

// Ground pieces laid side by side as sprites (the outro's) meet on one whole pixel wherever the
// camera stands: no hairline of the backdrop between them.
TEST(RenderSpritePlacement, PiecesSideBySideShareTheirEdge) {
  auto sprite = HeroSprite();  // 32 canvas pixels wide
  for (int step = 0; step < 256; ++step) {
    // Each step moves the camera by 1/256 of a canvas pixel, so the loop covers the fractions of
    // one whole pixel.
    auto camera = CameraAt({float(step) / 256 / 160, 0});
    float lastRight = 0;
    for (int i = 0; i < 30; ++i) {
      eng::SpritePlacement placement;
      // Pieces stand 0.2 units apart, which is 32 pixels and exactly one width. The row runs from
      // -2.8 to 3.0, past both sides of the view.
      placement.position = {-2.8f + 0.2f * float(i), 0.4f};
      auto draw = eng::PlaceSprite(sprite, placement, camera);
      float left = draw.centre.x - draw.size.x / 2, right = draw.centre.x + draw.size.x / 2;
      EXPECT_EQ(left, std::round(left));
      if (i > 0) {
        // Compared exactly on purpose: a difference of a fraction of a pixel is already the
        // hairline.
        EXPECT_EQ(left, lastRight) << "piece " << i << ", camera step " << step;
      }
      lastRight = right;
    }
  }
}

TEST(RenderSpritePlacement, OffCanvasQuadsAreCulled) {
  auto camera = CameraAt({0, 0});
  eng::SpritePlacement placement;
  placement.position = {0, 0};
  EXPECT_TRUE(eng::TouchesCanvas(eng::PlaceSprite(HeroSprite(), placement, camera)));
  // The centre falls at 427 + 640 = 1067 and the left edge at 1051, beyond the canvas width of
  // 854.
  placement.position = {4, 0};  // half-width is 2.67 units
  EXPECT_FALSE(eng::TouchesCanvas(eng::PlaceSprite(HeroSprite(), placement, camera)));
}

}  // namespace
