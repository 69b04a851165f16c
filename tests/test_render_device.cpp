#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <set>
#include <string>

#include "engine/render/HeadlessRenderDevice.h"
#include "engine/render/PixelFont.h"
#include "engine/render/PixelImage.h"
#include "engine/render/SdlRenderDevice.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps parallel runs apart. Creating a folder that already exists is no error, so
// each call may repeat it.
std::string TempFile(const std::string& name) {
  auto dir = fs::temp_directory_path() / ("tidelark-tests-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return (dir / name).string();
}

TEST(RenderHeadless, CountsDrawsPerFrameAndRecordsThem) {
  eng::HeadlessRenderDevice device;
  eng::PixelFont font(device);
  EXPECT_EQ(device.TextureSize(font.Texture()), (eng::PixelSize{96, 54}));
  device.SetRecording(true);
  // Two equal frames show that the counts start again: without a reset the second would report 8
  // sprites and 2 rects.
  for (int frame = 0; frame < 2; ++frame) {
    device.BeginFrame({0, 0, 0, 1});
    device.FillRect({0, 0, 10, 10}, {1, 0, 0, 1});
    font.DrawText(device, "Hi 5!", {10, 10});  // the space draws nothing
    device.DrawSprite({});                     // no texture: ignored
    device.EndFrame();
    EXPECT_EQ(device.Stats().sprites, 4) << "frame " << frame;
    EXPECT_EQ(device.Stats().rects, 1);
  }
  EXPECT_EQ(device.FramesPresented(), 2u);
  ASSERT_EQ(device.RecordedSprites().size(), 4u) << "cleared each frame";
  // Text starts at 10, each character advances 6, and half of a 5-pixel glyph is 2.5, so the
  // centre is at 18.5.
  EXPECT_FLOAT_EQ(device.RecordedSprites()[1].centre.x, 10 + 6 + 2.5f) << "second glyph";
  std::string error;
  EXPECT_FALSE(device.SaveScreenshot(TempFile("headless.png"), &error));
  EXPECT_NE(error.find("headless"), std::string::npos);
}

TEST(RenderHeadless, PointerMappingFollowsTheSimulatedWindow) {
  eng::HeadlessRenderDevice device({1920, 1080});
  // A 1920×1080 window shows the canvas at scale 2 behind bars of 106 and 60, so (960, 540)
  // becomes (854 / 2, 480 / 2).
  EXPECT_EQ(device.WindowToCanvas({106, 60}), (eng::Vec2{0, 0}));
  EXPECT_EQ(device.WindowToCanvas({960, 540}), (eng::Vec2{427, 240}));
  device.SetWindowSize({854, 480});
  EXPECT_EQ(device.WindowToCanvas({100, 50}), (eng::Vec2{100, 50}));
}

TEST(RenderFont, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<std::string> seen;
  // Starts at 33 because 32 is the space, which is blank by design, and stops before 127, a
  // control character.
  for (int c = 33; c < 127; ++c) {
    std::string bits;
    for (int y = 0; y < eng::PixelFont::kGlyphHeight; ++y)
      for (int x = 0; x < eng::PixelFont::kGlyphWidth; ++x)
        bits += eng::PixelFont::GlyphPixel(char(c), x, y) ? '#' : '.';
    EXPECT_NE(bits.find('#'), std::string::npos) << "'" << char(c) << "' is blank";
    // insert reports false when the same pixel pattern is already in the set, so two characters
    // drawn alike fail here.
    EXPECT_TRUE(seen.insert(bits).second) << "'" << char(c) << "' looks like another glyph";
  }
  // Descenders reach the last row; capitals do not.
  EXPECT_TRUE(eng::PixelFont::GlyphPixel('g', 1, 7));
  EXPECT_FALSE(eng::PixelFont::GlyphPixel('E', 0, 7));
}

TEST(RenderFont, MeasureAndAlignment) {
  eng::HeadlessRenderDevice device;
  eng::PixelFont font(device);
  // Five advances of 6 less the gap after the last letter make 29. With two lines at scale 2, the
  // width is (2 × 6 - 1) × 2 = 22 and the height (9 + 8) × 2 = 34. Empty text has no width but is
  // still one line high.
  EXPECT_EQ(font.MeasureText("SCORE", 1), (eng::Vec2{29, 8}));
  EXPECT_EQ(font.MeasureText("AB\nC", 2), (eng::Vec2{22, 34}));
  EXPECT_EQ(font.MeasureText("", 1), (eng::Vec2{0, 8}));
  // Each UTF-8 character is one '?', not one per byte.
  EXPECT_EQ(font.MeasureText("caf\xC3\xA9", 1), font.MeasureText("cafe", 1));

  device.SetRecording(true);
  // "AB" is 11 wide and 8 high. Alignment and anchor move its top-left corner from (100, 50), and
  // the recorded centre adds half a glyph, 2.5 and 4.
  struct Case {
    eng::TextAlign align;
    eng::TextAnchor anchor;
    eng::Vec2 firstCentre;
  } cases[] = {
      {eng::TextAlign::Left, eng::TextAnchor::Top, {100 + 2.5f, 50 + 4}},
      {eng::TextAlign::Right, eng::TextAnchor::Bottom, {100 - 11 + 2.5f, 50 - 8 + 4}},
      // 94.5 rounds to whole pixel 95, so glyph pixels stay even.
      {eng::TextAlign::Centre, eng::TextAnchor::Middle, {95 + 2.5f, 50 - 4 + 4}},
  };
  for (const Case& c : cases) {
    device.BeginFrame({});
    font.DrawText(device, "AB", {100, 50}, 1, {}, c.align, c.anchor);
    ASSERT_EQ(device.RecordedSprites().size(), 2u);
    EXPECT_EQ(device.RecordedSprites()[0].centre, c.firstCentre) << int(c.align);
  }
}

// A real SDL window on the offscreen driver with the software renderer, as CI runs it.
class RenderSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a value that is already set. This must come before Create, because
    // SDL reads the variable when it starts its video system.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // ctest sets it; this is for direct runs
    eng::WindowSettings settings;
    // The window matches the canvas, so the scale is 1 until a test resizes it.
    settings.width = 854;
    settings.height = 480;
    settings.software = true;
    settings.vsync = false;
    std::string error;
    device_ = eng::SdlRenderDevice::Create(settings, &error);
    ASSERT_TRUE(device_) << error;
  }
  std::unique_ptr<eng::SdlRenderDevice> device_;
};

// Goes through a file, so saving and loading are tested as well. On failure it returns an empty
// image, and the callers' fatal size checks stop before a pixel is read.
eng::PixelImage Screenshot(eng::SdlRenderDevice& device, const std::string& name) {
  std::string path = TempFile(name);
  std::string error;
  EXPECT_TRUE(device.SaveScreenshot(path, &error)) << error;
  auto image = eng::LoadImage(path, &error);
  EXPECT_TRUE(image) << error;
  return image ? *image : eng::PixelImage();
}

TEST_F(RenderSdl, ScreenshotShowsRectTextAndFlippedSprite) {
  eng::PixelFont font(*device_);
  // A 2×1 texture, red then green, to see flips and tints.
  const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
  eng::TextureId texture = device_->CreateTexture(2, 1, pixels);
  ASSERT_NE(texture, eng::kNoTexture);

  device_->BeginFrame({0, 0, 0.5f, 1});
  device_->FillRect({100, 100, 50, 40}, {1, 0, 0, 1});
  font.DrawText(*device_, "HI", {400, 300}, 2, {1, 1, 0, 1});
  eng::SpriteDraw flipped;
  flipped.texture = texture;
  flipped.source = {0, 0, 2, 1};
  // At 40 wide the quad covers x 580 to 620 and each texel 20 pixels. The checks at 585 and 615
  // stay clear of the seam at 600.
  flipped.centre = {600, 100};
  flipped.size = {40, 20};
  flipped.flipX = true;
  device_->DrawSprite(flipped);
  eng::SpriteDraw tinted = flipped;
  tinted.flipX = false;
  tinted.centre = {600, 200};
  tinted.color = {1, 1, 1, 0.5f};
  device_->DrawSprite(tinted);
  device_->EndFrame();
  // Two letters and two textured quads; the rect is not counted as a sprite.
  EXPECT_EQ(device_->Stats().sprites, 4);

  eng::PixelImage shot = Screenshot(*device_, "render-shot.png");
  ASSERT_EQ(shot.width, 854);
  ASSERT_EQ(shot.height, 480);
  const eng::Rgba8 blue{0, 0, 128, 255}, red{255, 0, 0, 255}, yellow{255, 255, 0, 255},
      green{0, 255, 0, 255};
  EXPECT_EQ(shot.At(5, 5), blue) << "clear colour";
  EXPECT_EQ(shot.At(125, 120), red) << "filled rect";
  EXPECT_EQ(shot.At(99, 120), blue) << "rect edge";
  // 'H' at scale 2: its top-left pixel is ink, the one right of it is not.
  EXPECT_EQ(shot.At(400, 300), yellow);
  EXPECT_EQ(shot.At(401, 301), yellow);
  EXPECT_EQ(shot.At(402, 300), blue);
  EXPECT_EQ(shot.At(585, 100), green) << "mirrored: green on the left";
  EXPECT_EQ(shot.At(615, 100), red);
  eng::Rgba8 half = shot.At(585, 200);  // red at half alpha over dark blue
  // Half of 255 red is about 128, and half of the background's 128 blue is 64. The margin of 2
  // allows for rounding in the blend.
  EXPECT_NEAR(half.r, 128, 2);
  EXPECT_NEAR(half.b, 64, 2);
}

// The software device keeps its textures enlarged to the canvas's scale; whatever size a part of a
// picture is drawn at, each canvas pixel still shows the one art pixel under it, and no pixel of
// the part's neighbours leaks in at its edges.
TEST_F(RenderSdl, PartOfATextureShowsItsOwnPixelsAtEveryScale) {
  // 4×2 texels, each its own colour; the part drawn is the middle 2×2.
  std::uint8_t pixels[4 * 2 * 4];
  for (int i = 0; i < 8; ++i) {
    pixels[i * 4 + 0] = std::uint8_t(30 * i + 10);
    pixels[i * 4 + 1] = std::uint8_t(200 - 20 * i);
    pixels[i * 4 + 2] = std::uint8_t(i % 2 ? 255 : 0);
    pixels[i * 4 + 3] = 255;
  }
  eng::TextureId texture = device_->CreateTexture(4, 2, pixels);
  ASSERT_NE(texture, eng::kNoTexture);
  EXPECT_EQ(device_->TextureSize(texture), (eng::PixelSize{4, 2}));
  auto texel = [&](int x, int y) {
    const std::uint8_t* p = &pixels[(y * 4 + x) * 4];
    return eng::Rgba8{p[0], p[1], p[2], p[3]};
  };
  for (int scale : {1, 2, 3, 5}) {
    device_->BeginFrame({0, 0, 0, 1});
    eng::SpriteDraw draw;
    draw.texture = texture;
    draw.source = {1, 0, 2, 2};
    const float side = float(2 * scale);
    draw.size = {side, side};
    draw.centre = {100 + side * 0.5f, 50 + side * 0.5f};
    device_->DrawSprite(draw);
    device_->EndFrame();
    eng::PixelImage shot = Screenshot(*device_, "render-part.png");
    for (int y = -1; y <= 2 * scale; ++y)
      for (int x = -1; x <= 2 * scale; ++x) {
        bool inside = x >= 0 && y >= 0 && x < 2 * scale && y < 2 * scale;
        eng::Rgba8 want = inside ? texel(1 + x / scale, y / scale) : eng::Rgba8{0, 0, 0, 255};
        EXPECT_EQ(shot.At(100 + x, 50 + y), want) << "scale " << scale << " at " << x << "," << y;
      }
  }
}

// A picture with a see-through top over opaque rows (a hill under its sky): the top is blended
// over what lies beneath, the rows below show the picture's own pixels, also when the part drawn
// starts or ends inside a row of the device's opaque blocks, and a fading draw blends it all.
TEST_F(RenderSdl, SeeThroughTopBlendsAndOpaqueRowsBelowShowThePicture) {
  constexpr int kW = 10, kH = 24;
  std::uint8_t pixels[kW * kH * 4];
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* p = &pixels[(y * kW + x) * 4];
      p[0] = std::uint8_t(10 * x + 5);
      p[1] = std::uint8_t(9 * y + 3);
      p[2] = 40;
      p[3] = y < 6 ? 0 : y < 9 ? 128 : 255;  // clear, half, then opaque
    }
  eng::TextureId texture = device_->CreateTexture(kW, kH, pixels);
  ASSERT_NE(texture, eng::kNoTexture);
  EXPECT_FALSE(device_->TextureOpaque(texture));
  struct Case {
    eng::PixelRect source;
    float alpha;
  };
  for (const Case& c : {Case{{0, 0, kW, kH}, 1}, Case{{1, 5, 7, 17}, 1}, Case{{2, 10, 6, 13}, 1},
                        Case{{0, 0, kW, kH}, 0.5f}}) {
    const eng::Rgba8 back{0, 0, 200, 255};
    device_->BeginFrame({0, 0, 200.0f / 255, 1});
    eng::SpriteDraw draw;
    draw.texture = texture;
    draw.source = c.source;
    draw.size = {float(2 * c.source.w), float(2 * c.source.h)};
    draw.centre = {300 + draw.size.x * 0.5f, 100 + draw.size.y * 0.5f};
    draw.color = {1, 1, 1, c.alpha};
    device_->DrawSprite(draw);
    device_->EndFrame();
    eng::PixelImage shot = Screenshot(*device_, "render-top.png");
    for (int y = 0; y < 2 * c.source.h; ++y)
      for (int x = 0; x < 2 * c.source.w; ++x) {
        const std::uint8_t* t = &pixels[((c.source.y + y / 2) * kW + c.source.x + x / 2) * 4];
        float a = t[3] / 255.0f * c.alpha;
        eng::Rgba8 got = shot.At(300 + x, 100 + y);
        eng::Rgba8 want{std::uint8_t(t[0] * a + back.r * (1 - a) + 0.5f),
                        std::uint8_t(t[1] * a + back.g * (1 - a) + 0.5f),
                        std::uint8_t(t[2] * a + back.b * (1 - a) + 0.5f), 255};
        if (a == 1) {
          ASSERT_EQ(got, want) << "opaque at " << x << "," << y << " of part " << c.source.y;
        } else {
          ASSERT_NEAR(got.r, want.r, 2) << x << "," << y;
          ASSERT_NEAR(got.g, want.g, 2) << x << "," << y;
          ASSERT_NEAR(got.b, want.b, 2) << x << "," << y;
        }
      }
    EXPECT_EQ(shot.At(299, 110), back) << "nothing drawn beside the picture";
    EXPECT_EQ(shot.At(300 + 2 * c.source.w, 110), back);
    EXPECT_EQ(shot.At(310, 100 + 2 * c.source.h), back);
  }
}

TEST_F(RenderSdl, CanvasKeepsItsSizeInABiggerWindowAndPointerFollowsTheBars) {
  device_->SetWindowSize({1000, 1000});
  EXPECT_EQ(device_->WindowSize(), (eng::PixelSize{1000, 1000}));
  device_->BeginFrame({0, 1, 0, 1});
  device_->EndFrame();
  eng::PixelImage shot = Screenshot(*device_, "render-shot-square.png");
  ASSERT_EQ(shot.width, 854);
  // The screenshot is the canvas and not the window, so its corner is the clear colour even though
  // the window has bars.
  EXPECT_EQ(shot.At(0, 0), (eng::Rgba8{0, 255, 0, 255})) << "no bars inside the canvas";
  EXPECT_EQ(device_->WindowToCanvas({73, 260}), (eng::Vec2{0, 0}));
  EXPECT_EQ(device_->WindowToCanvas({500, 500}), (eng::Vec2{427, 240}));
}

// What the window itself shows at a window pixel (the software renderer draws into the window's
// surface), as 0xRRGGBB.
std::uint32_t WindowPixel(eng::SdlRenderDevice& device, int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(device.WindowId()));
  if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0xdeadbeef;
  SDL_LockSurface(surface);
  Uint32 pixel = 0;
  std::memcpy(&pixel,
              static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch +
                  x * surface->format->BytesPerPixel,
              surface->format->BytesPerPixel);
  SDL_UnlockSurface(surface);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, surface->format, &r, &g, &b);
  return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

TEST_F(RenderSdl, BarsAreBlackWheneverTheCanvasLeavesThemAndAFilledWindowIsAllCanvas) {
  constexpr std::uint32_t kGreen = 0x00ff00, kBlack = 0;
  auto frame = [&] {
    device_->BeginFrame({0, 1, 0, 1});
    device_->EndFrame();
  };
  // Filled to the edge at twice the canvas: no bar anywhere.
  device_->SetWindowSize({2 * eng::kCanvasWidth, 2 * eng::kCanvasHeight});
  frame();
  EXPECT_EQ(WindowPixel(*device_, 0, 0), kGreen);
  EXPECT_EQ(WindowPixel(*device_, 2 * eng::kCanvasWidth - 1, 2 * eng::kCanvasHeight - 1), kGreen);
  // Stretched to fit, the canvas reaches both sides of a 1000×600 window; at a whole scale it
  // leaves 73 px each side, which must not keep the last frame's canvas.
  device_->SetWindowSize({1000, 600});
  device_->SetScaleMode(eng::ScaleMode::Fit);
  frame();
  EXPECT_EQ(WindowPixel(*device_, 20, 300), kGreen);
  EXPECT_EQ(WindowPixel(*device_, 500, 5), kBlack);
  device_->SetScaleMode(eng::ScaleMode::IntegerWhenFits);
  frame();
  EXPECT_EQ(WindowPixel(*device_, 20, 300), kBlack);
  EXPECT_EQ(WindowPixel(*device_, 500, 300), kGreen);
}

TEST_F(RenderSdl, LoadTextureNamesTheMissingFile) {
  std::string error;
  EXPECT_EQ(device_->LoadTexture("/no/such/hero.png", &error), eng::kNoTexture);
  EXPECT_NE(error.find("/no/such/hero.png"), std::string::npos) << error;
  // A real file loads with its size, and once.
  std::string path = TempFile("render-tex.png");
  // Unequal sides would reveal width and height being swapped.
  ASSERT_TRUE(eng::SavePng(path, eng::PixelImage(12, 7, {1, 2, 3, 255})));
  eng::TextureId id = device_->LoadTexture(path, &error);
  ASSERT_NE(id, eng::kNoTexture) << error;
  EXPECT_EQ(device_->TextureSize(id), (eng::PixelSize{12, 7}));
  // The same path gives the same id, so the owner of that texture is shared by everyone who loaded
  // it.
  EXPECT_EQ(device_->LoadTexture(path), id);
}

}  // namespace
