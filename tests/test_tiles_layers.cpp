// Painted tile layers and image layers of a Tiled map: what they draw, in which order, where, and
// the ground their solid tiles make. Fixture: tests/data/tiles/ (an 8×4 map of 16 px tiles).
#include <gtest/gtest.h>

#include <algorithm>

#include <map>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/HeadlessRenderDevice.h"
#include "engine/render/TileLayerRenderer.h"

namespace {

namespace fs = std::filesystem;
using eng::Vec2;

const std::string kFixture = std::string(TIDELARK_TEST_DIR) + "/data/tiles/";

class TilesLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::RegisterEngineComponents();
    eng::Time::Reset();
    for (const char* name : {"Player", "Ground", "SelfCollision"})
      world.AddLayer(name);
    world.AddSystem(&physics);
    world.AddSystem(&render);
    world.SetBuilder(&builder);
    device.SetRecording(true);
  }
  void TearDown() override { world.Clear(); }

  bool Load(const std::string& path, std::string& error) {
    return eng::BuildTiledLevel(world, path, builder, &error);
  }
  // A camera showing the whole map: its centre (0.8, 0.4) on the canvas centre, 160 px a unit.
  eng::GameObject* AddCamera(Vec2 at = {0.8f, 0.4f}) {
    auto* cam = world.CreateObject("Main Camera");
    cam->setTag("MainCamera");
    cam->Add<eng::Camera>();
    cam->setPosition(at);
    return cam;
  }
  const std::vector<eng::SpriteDraw>& DrawFrame() {
    render.Draw(world);
    return device.RecordedSprites();
  }
  eng::TextureId TilesTexture() { return device.LoadTexture(kFixture + "tiles.png"); }

  eng::HeadlessRenderDevice device;
  eng::SpriteCatalogue sprites;
  eng::RenderSystem render{device, sprites, nullptr};
  eng::PhysicsSystem physics;
  eng::Assets assets;
  eng::SceneBuilder builder{assets};
  eng::World world;
};

// World x = 0 sits at canvas x 299 and the map's top edge at canvas y 176; a tile is 32 px.
constexpr float kMapLeft = 427 - 0.8f * 160;
constexpr float kMapTop = 240 - 0.4f * 160;

TEST_F(TilesLevel, LayersDrawInMapOrderAroundTheSprites) {
  std::string error;
  ASSERT_TRUE(Load(kFixture + "map.tmj", error)) << error;
  AddCamera();
  // A sprite between the layers: the object layer sits between "Back" and "Front".
  eng::Sprite heroSprite;
  std::uint8_t white[4] = {255, 255, 255, 255};
  heroSprite.texture = device.CreateTexture(1, 1, white);
  heroSprite.rect = {0, 0, 1, 1};
  heroSprite.id = 1;
  auto* hero = world.CreateObject("Hero");
  hero->setPosition({0.8f, 0.4f});
  hero->Add<eng::SpriteRenderer>()->sprite = &heroSprite;

  const auto& draws = DrawFrame();
  const eng::TextureId tiles = TilesTexture();
  std::string order;  // one letter a draw: s sky, b back tile, h hero, f front tile
  for (const auto& d : draws) {
    if (d.texture == heroSprite.texture)
      order += 'h';
    else if (d.texture == tiles)
      order += d.color.a < 1 ? 'b' : 'f';
    else
      order += 's';
  }
  ASSERT_FALSE(order.empty());
  std::string sky(order.find_first_not_of('s'), 's');
  EXPECT_EQ(order, sky + "bbbb" + "h" + "ffffffff")
      << "sky behind the back layer (at half opacity), the hero, then the front layer";

  // The first back tile: the flower (local id 2, second row of the image) in column 1, row 0.
  const eng::SpriteDraw& flower = draws[sky.size()];
  EXPECT_EQ(flower.source, (eng::PixelRect{0, 16, 16, 16}));
  EXPECT_FLOAT_EQ(flower.centre.x, kMapLeft + 32 + 16);
  EXPECT_FLOAT_EQ(flower.centre.y, kMapTop + 16);
  EXPECT_FLOAT_EQ(flower.size.x, 32);
  EXPECT_FLOAT_EQ(flower.size.y, 32);
  EXPECT_FLOAT_EQ(flower.color.a, 0.5f) << "the layer's opacity";
}

TEST_F(TilesLevel, FlippedTilesTurnAsTiledShowsThem) {
  std::string error;
  ASSERT_TRUE(Load(kFixture + "map.tmj", error)) << error;
  AddCamera();
  const auto& draws = DrawFrame();
  std::vector<eng::SpriteDraw> back;
  for (const auto& d : draws)
    if (d.texture == TilesTexture() && d.color.a < 1) back.push_back(d);
  ASSERT_EQ(back.size(), 4u);
  struct Case {
    const char* what;
    bool flipX, flipY;
    float angle;
  } cases[] = {{"plain", false, false, 0},
               {"flipped horizontally", true, false, 0},
               {"rotated 90 clockwise (diagonal + horizontal)", false, false, 90},
               {"flipped vertically", false, true, 0}};
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].flipX, cases[i].flipX) << cases[i].what;
    EXPECT_EQ(back[i].flipY, cases[i].flipY) << cases[i].what;
    EXPECT_FLOAT_EQ(back[i].angleDegrees, cases[i].angle) << cases[i].what;
    EXPECT_FLOAT_EQ(back[i].centre.x, kMapLeft + 32 * (i + 1) + 16) << cases[i].what;
  }
}

TEST(TilesOrientation, EveryTiledFlipCombinationMapsToMirrorThenTurn) {
  // Tiled: diagonal swaps the axes, then horizontal, then vertical. The device mirrors, then turns
  // clockwise. Tiled's editor rotates clockwise with diagonal + horizontal.
  struct Case {
    bool h, v, d;
    bool flipX, flipY, turn;
  } cases[] = {{false, false, false, false, false, false}, {true, false, false, true, false, false},
               {false, true, false, false, true, false},   {true, true, false, true, true, false},
               {true, false, true, false, false, true},    {false, true, true, true, true, true},
               {false, false, true, false, true, true},    {true, true, true, true, false, true}};
  for (const Case& c : cases) {
    eng::TileCell cell = eng::OrientTileCell({}, c.h, c.v, c.d);
    std::string what =
        std::string("H") + (c.h ? "1" : "0") + " V" + (c.v ? "1" : "0") + " D" + (c.d ? "1" : "0");
    EXPECT_EQ(cell.flipX, c.flipX) << what;
    EXPECT_EQ(cell.flipY, c.flipY) << what;
    EXPECT_EQ(cell.rotate90, c.turn) << what;
  }
}

TEST_F(TilesLevel, OnlyTilesInTheViewAreDrawn) {
  std::string error;
  ASSERT_TRUE(Load(kFixture + "map.tmj", error)) << error;
  auto* cam = AddCamera();
  struct Case {
    const char* what;
    Vec2 camera;
    int tiles;
  } cases[] = {
      {"whole map", {0.8f, 0.4f}, 12},
      // The view's left edge at x = 0.7: columns 3 to 7 show (2 back, 4 front tiles).
      {"left part cut off", {0.7f + 1.5f * 854 / 480, 0.4f}, 6},
      {"far away", {20, 0.4f}, 0},
      {"above the map", {0.8f, 2.4f}, 0},
  };
  for (const Case& c : cases) {
    cam->setPosition(c.camera);
    int tiles = 0;
    for (const auto& d : DrawFrame())
      if (d.texture == TilesTexture()) ++tiles;
    EXPECT_EQ(tiles, c.tiles) << c.what;
  }
}

// Wherever the camera stands, to a fraction of a canvas pixel, neighbouring tiles share their
// edges: whole pixels, no gap for the backdrop to show through, no overlap.
TEST_F(TilesLevel, NeighbouringTilesShareTheirEdgesAtEveryCameraFraction) {
  std::string error;
  ASSERT_TRUE(Load(kFixture + "map.tmj", error)) << error;
  auto* cam = AddCamera();
  // A fine sweep across one pixel: some edges land on half pixels, where rounding each edge on
  // its own splits neighbours apart.
  for (int step = 0; step < 512; ++step) {
    const float fraction = float(step) / 512;
    cam->setPosition({0.8f + fraction / 160, 0.4f + fraction / 160});
    std::map<std::pair<float, float>, std::vector<std::pair<float, float>>> rows;
    for (const auto& d : DrawFrame()) {
      if (d.texture != TilesTexture()) continue;
      const float left = d.centre.x - std::fabs(d.size.x) / 2,
                  right = d.centre.x + std::fabs(d.size.x) / 2;
      const float top = d.centre.y - std::fabs(d.size.y) / 2,
                  low = d.centre.y + std::fabs(d.size.y) / 2;
      for (float edge : {left, right, top, low})
        EXPECT_EQ(edge, std::round(edge)) << "camera fraction " << fraction;
      rows[{top, low}].push_back({left, right});
    }
    ASSERT_FALSE(rows.empty());
    for (auto& [row, spans] : rows) {
      std::sort(spans.begin(), spans.end());
      for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first - spans[i - 1].second < 1) {  // neighbours, not a hole in the map
          EXPECT_EQ(spans[i].first, spans[i - 1].second) << "camera fraction " << fraction;
        }
    }
  }
}

TEST_F(TilesLevel, ImageLayerRepeatsAcrossTheViewAtItsParallax) {
  std::string error;
  ASSERT_TRUE(Load(kFixture + "map.tmj", error)) << error;
  auto* cam = AddCamera();
  const eng::TextureId sky = device.LoadTexture(kFixture + "sky.png");
  // The sky (64×32 px = 128×64 canvas px) moves at half the camera's speed: with the camera at x,
  // a copy's left edge is at canvas 427 - 80x (mod 128).
  for (float x : {0.8f, 1.2f, -3.0f}) {
    cam->setPosition({x, 0.4f});
    // Only the part of a copy in view is drawn: where the whole copy would start follows from
    // the source pixels left out (2 canvas pixels each).
    std::vector<float> lefts;
    float drawnLeft = 1e9f, drawnRight = -1e9f;
    for (const auto& d : DrawFrame())
      if (d.texture == sky) {
        float left = d.centre.x - d.size.x / 2;
        lefts.push_back(left - float(d.source.x) * d.size.x / float(d.source.w));
        drawnLeft = std::min(drawnLeft, left);
        drawnRight = std::max(drawnRight, left + d.size.x);
        EXPECT_GT(left, -2) << "drawn past the left edge at x " << x;
        EXPECT_LT(left + d.size.x, 856) << "drawn past the right edge at x " << x;
      }
    ASSERT_FALSE(lefts.empty());
    EXPECT_LE(drawnLeft, 0) << "covers the left edge at x " << x;
    EXPECT_GE(drawnRight, 854) << "covers the right edge at x " << x;
    for (size_t i = 1; i < lefts.size(); ++i)
      EXPECT_FLOAT_EQ(lefts[i] - lefts[i - 1], 128) << "no gap between copies at x " << x;
    float phase = std::fmod(lefts.front() - std::round(427 - 80 * x), 128.0f);
    EXPECT_NEAR(std::fabs(phase), 0, 0.5f) << "parallax 0.5 at camera x " << x;
  }
}

TEST_F(TilesLevel, SolidTilesBecomeOneBoxPerRunAlongEachRow) {
  std::string error;
  ASSERT_TRUE(Load(kFixture + "map.tmj", error)) << error;
  // Front layer: row 2 column 0 dirt; row 3 dirt ×3 + grass (collision shape) in one run, a gap,
  // two planks tagged "Platform", dirt.
  eng::GameObject* ground = world.FindByName("Ground tiles");
  eng::GameObject* planks = world.FindByName("Platform tiles");
  ASSERT_TRUE(ground && planks);
  EXPECT_EQ(ground->layer(), world.NameToLayer("Ground"));
  EXPECT_EQ(planks->layer(), world.NameToLayer("Ground"));
  EXPECT_EQ(planks->tag(), "Platform");
  struct Box {
    Vec2 min, max;
  };
  auto boxes = [](eng::GameObject* o) {
    std::vector<eng::BoxCollider*> all;
    o->GetAll(all);
    std::vector<Box> out;
    for (auto* c : all)
      out.push_back({c->bounds().min, c->bounds().max});
    return out;
  };
  auto expect = [](const std::vector<Box>& got, const std::vector<Box>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].min.x, want[i].min.x, 1e-4) << what << " box " << i;
      EXPECT_NEAR(got[i].min.y, want[i].min.y, 1e-4) << what << " box " << i;
      EXPECT_NEAR(got[i].max.x, want[i].max.x, 1e-4) << what << " box " << i;
      EXPECT_NEAR(got[i].max.y, want[i].max.y, 1e-4) << what << " box " << i;
    }
  };
  expect(boxes(ground),
         {{{0, 0.2f}, {0.2f, 0.4f}}, {{0, 0}, {0.8f, 0.2f}}, {{1.4f, 0}, {1.6f, 0.2f}}},
         "ground runs");
  expect(boxes(planks), {{{1.0f, 0}, {1.4f, 0.2f}}}, "plank run");
  EXPECT_EQ(world.FindByName("Back")->GetInChildren<eng::BoxCollider>(), nullptr)
      << "flowers are decoration";

  // The boxes are real ground: a ray down through the gap's neighbour stops on the run's top.
  world.Frame();
  auto hit = eng::Physics2D::Raycast({0.7f, 1}, {0, -1}, 2, world.GetMask({"Ground"}));
  ASSERT_TRUE(hit.collider);
  EXPECT_NEAR(hit.point.y, 0.2f, 1e-4);
  EXPECT_FALSE(
      eng::Physics2D::Raycast({0.9f, 1}, {0, -1}, 0.95f, world.GetMask({"Ground"})).collider)
      << "nothing in the empty column";
}

// A copy of the fixture with one change, in a temporary folder.
std::string FixtureVariant(const std::string& name, const std::string& from, const std::string& to,
                           const std::string& file = "map.tmj") {
  fs::path dir = fs::temp_directory_path() / "tidelark-tiles" / name;
  fs::create_directories(dir);
  for (const char* f : {"map.tmj", "tiles.tsj", "tiles.png", "sky.png"})
    fs::copy_file(kFixture + f, dir / f, fs::copy_options::overwrite_existing);
  std::ifstream in(dir / file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();
  auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  std::ofstream(dir / file) << text;
  return (dir / "map.tmj").string();
}

TEST_F(TilesLevel, BrokenLayerDataIsReportedWithTheFileAndLayer) {
  struct Case {
    const char* what;
    std::string path;
    std::vector<std::string> mentions;
  } cases[] = {
      {"missing tileset image",
       FixtureVariant("image", "\"tiles.png\"", "\"gone.png\"", "tiles.tsj"),
       {"map.tmj", "fixture", "gone.png"}},
      {"missing image layer picture",
       FixtureVariant("sky", "\"sky.png\"", "\"nosky.png\""),
       {"map.tmj", "Sky", "nosky.png"}},
      {"animation frame past the tileset",
       FixtureVariant("frame", "\"type\": \"flower\"}",
                      "\"type\": \"flower\", \"animation\": [{\"tileid\": 9, \"duration\": 100}]}",
                      "tiles.tsj"),
       {"map.tmj", "fixture", "tile 2", "tile 9"}},
      {"unknown collision layer",
       FixtureVariant("layer", "\"name\": \"Front\",",
                      "\"name\": \"Front\", \"properties\": [{\"name\": \"layer\", \"type\": "
                      "\"string\", \"value\": \"Lava\"}],"),
       {"map.tmj", "Front", "Lava"}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Load(c.path, error)) << c.what;
    for (const auto& m : c.mentions)
      EXPECT_NE(error.find(m), std::string::npos) << c.what << ": " << error;
    world.Clear();
  }
}

// Building a level again (a restart, the way back from a bonus stage) reuses the last parse only
// while the map and every file it reads are unchanged.
TEST_F(TilesLevel, AMapBuiltAgainSeesItsChangedFiles) {
  const fs::path map = FixtureVariant("again", "", "");
  const fs::path dir = map.parent_path();
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  auto edit = [&](const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = read(p);
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
    std::ofstream(p, std::ios::trunc) << text;
  };
  // One message string for every build, as a caller that loads again after a failure keeps it.
  std::string error;
  auto build = [&] {
    bool built = Load(map.string(), error);
    world.Clear();
    return built;
  };
  const std::string tileset = read(dir / "tiles.tsj");
  ASSERT_TRUE(build()) << error;
  ASSERT_TRUE(build()) << error;
  edit(dir / "tiles.tsj", "\"tiles.png\"", "\"gone.png\"");
  EXPECT_FALSE(build()) << "a changed tileset was not read again";
  EXPECT_NE(error.find("gone.png"), std::string::npos) << error;
  std::ofstream(dir / "tiles.tsj", std::ios::trunc) << tileset;
  EXPECT_TRUE(build()) << error;
  edit(map, "\"name\": \"Front\",",
       "\"name\": \"Front\", \"properties\": [{\"name\": \"layer\", \"type\": "
       "\"string\", \"value\": \"Lava\"}],");
  EXPECT_FALSE(build()) << "a changed map was not read again";
  EXPECT_NE(error.find("Lava"), std::string::npos) << error;
}

// The flower cycles flower 100 ms, plank 300 ms on the game clock, each cell turned as painted.
TEST_F(TilesLevel, AnimatedTilesShowTheFrameOfTheGameClock) {
  const std::string path =
      FixtureVariant("animated", "\"type\": \"flower\"}",
                     "\"type\": \"flower\", \"animation\": [{\"tileid\": 2, \"duration\": 100}, "
                     "{\"tileid\": 3, \"duration\": 300}]}",
                     "tiles.tsj");
  std::string error;
  ASSERT_TRUE(Load(path, error)) << error;
  AddCamera();
  const eng::PixelRect flower{0, 16, 16, 16}, plank{16, 16, 16, 16};
  struct Case {
    int frames;  // game frames from the start, at 60 a second
    float timeScale;
    eng::PixelRect shows;
  } cases[] = {{3, 1, flower}, {9, 1, plank}, {23, 1, plank}, {27, 1, flower},
               {33, 1, plank}, {60, 0, plank}};  // paused: the clock and the frame stand still
  int at = 0;
  for (const Case& c : cases) {
    eng::Time::setTimeScale(c.timeScale);
    for (; at < c.frames; ++at)
      eng::Time::BeginFrame();
    std::vector<eng::SpriteDraw> back;
    for (const auto& d : DrawFrame())
      if (d.color.a < 1) back.push_back(d);  // the half-opaque layer's cells
    ASSERT_EQ(back.size(), 4u) << "frame " << c.frames;
    for (const auto& d : back)
      EXPECT_EQ(d.source, c.shows) << "frame " << c.frames;
    EXPECT_TRUE(back[1].flipX) << "the flipped cell keeps its flip on every frame";
    EXPECT_FLOAT_EQ(back[2].angleDegrees, 90) << "and the turned one its turn";
  }
  eng::Time::setTimeScale(1);
}

}  // namespace

namespace {

TEST_F(TilesLevel, LayersUnderAnOpaqueLayerThatFillsTheViewAreNotDrawn) {
  AddCamera({0, 0});
  const std::vector<std::uint8_t> solid(4 * 4 * 4, 255);
  std::vector<std::uint8_t> holed = solid;
  holed[5 * 4 + 3] = 0;  // one clear pixel
  const eng::TextureId solidTexture = device.CreateTexture(4, 4, solid.data());
  const eng::TextureId holedTexture = device.CreateTexture(4, 4, holed.data());
  const eng::TextureId backTexture = device.CreateTexture(4, 4, solid.data());
  ASSERT_TRUE(device.TextureOpaque(solidTexture));
  ASSERT_FALSE(device.TextureOpaque(holedTexture));

  auto* back = world.CreateObject("Far")->Add<eng::ImageLayerRenderer>();
  back->sortingOrder = -10;
  back->repeatX = true;
  back->SetImage(backTexture, {4, 4}, 1);  // 4 units a copy
  auto* front = world.CreateObject("Near")->Add<eng::ImageLayerRenderer>();
  front->sortingOrder = -5;

  struct Case {
    const char* what;
    eng::TextureId texture;
    float alpha;
    bool repeat;  // both ways: then the view (5.3 × 3 units) is always covered
    bool hidesBack;
  };
  const Case cases[] = {
      {"opaque, filling the view", solidTexture, 1, true, true},
      {"faded", solidTexture, 0.5f, true, false},
      {"with a clear pixel", holedTexture, 1, true, false},
      {"one copy, narrower than the view", solidTexture, 1, false, false},
  };
  for (const auto& c : cases) {
    front->SetImage(c.texture, {4, 4}, 1);
    front->color.a = c.alpha;
    front->repeatX = front->repeatY = c.repeat;
    int backDraws = 0;
    int frontDraws = 0;
    for (const auto& d : DrawFrame()) {
      if (d.texture == backTexture) ++backDraws;
      if (d.texture == c.texture) ++frontDraws;
    }
    EXPECT_GT(frontDraws, 0) << c.what;
    if (c.hidesBack)
      EXPECT_EQ(backDraws, 0) << c.what << ": a hidden layer is drawn";
    else
      EXPECT_GT(backDraws, 0) << c.what << ": the layer behind must show";
  }
}

}  // namespace
