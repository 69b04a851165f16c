/*
 * Checks how sprite sheets described in JSON become named frames that can be looked up and drawn.
 * Each fixture test writes its JSON beside a small generated PNG, or passes it as text, and loads
 * it through a headless device, so no window is needed. Atlas turns one description into sprites,
 * and SpriteCatalogue gathers the atlases of a folder under atlas/frame names. One test follows a
 * frame further, through the render system to the recorded draw calls. Failures are checked by
 * their messages, which must lead to the file or frame at fault.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include <filesystem>
#include <fstream>

#include "engine/Runtime.h"
#include "engine/render/Atlas.h"
#include "engine/render/HeadlessRenderDevice.h"
#include "engine/render/PixelImage.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder per test with a 64×32 sheet.png, for atlases written inline.
class RenderAtlas : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tidelark-tests-" + std::to_string(::getpid())) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files from an earlier run would be picked up by the folder loads, so the folder starts
    // empty.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ASSERT_TRUE(eng::SavePng(Path("sheet.png"), eng::PixelImage(64, 32, {255, 255, 255, 255})));
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned to the caller.
    std::ofstream(Path(name)) << text;
    return Path(name);
  }

  fs::path folder_;
  eng::HeadlessRenderDevice device_;
};

TEST_F(RenderAtlas, ReadsTheHashFormWithPivotsAndPixelsPerUnit) {
  std::string path = Write("hero.json", R"({
    "frames": {
      "idle": {"frame": {"x": 0, "y": 0, "w": 16, "h": 32}, "pivot": {"x": 0.5, "y": 1}},
      "walk_0": {"frame": {"x": 16, "y": 0, "w": 16, "h": 32}, "rotated": false}
    },
    "meta": {"image": "sheet.png", "ppu": 40}})");
  std::string error;
  auto atlas = eng::Atlas::Load(device_, path, &error);
  ASSERT_TRUE(atlas) << error;
  // The atlas takes its name from the JSON file, without folder or extension, and not from the
  // image, which is called sheet here.
  EXPECT_EQ(atlas->Name(), "hero");
  ASSERT_EQ(atlas->Sprites().size(), 2u);
  EXPECT_EQ(atlas->Sprites()[0].name, "idle");  // file order, not sorted
  const eng::Sprite* walk = atlas->Find("walk_0");
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->rect, (eng::PixelRect{16, 0, 16, 32}));
  // walk_0 gives no pivot and gets the middle of the frame, while idle keeps the one it states.
  EXPECT_EQ(walk->pivot, (eng::Vec2{0.5f, 0.5f}));
  EXPECT_EQ(atlas->Find("idle")->pivot, (eng::Vec2{0.5f, 1}));
  EXPECT_FLOAT_EQ(walk->pixelsPerUnit, 40);
  // World size is the frame's pixels over pixels per unit: 16 / 40 = 0.4 wide and 32 / 40 = 0.8
  // high.
  EXPECT_EQ(walk->WorldSize(), (eng::Vec2{0.4f, 0.8f}));
  // The texture is the whole sheet; the frame is a rectangle within it.
  EXPECT_EQ(device_.TextureSize(walk->texture), (eng::PixelSize{64, 32}));
}

TEST_F(RenderAtlas, ReadsTheArrayFormAndFindsTheImageByName) {
  // No meta: the image is sheet.png beside sheet.json, at 80 pixels a unit.
  std::string path = Write("sheet.json", R"({"frames": [
    {"filename": "a", "frame": {"x": 0, "y": 0, "w": 8, "h": 8}},
    {"filename": "b", "frame": {"x": 8, "y": 0, "w": 8, "h": 8}, "pivot": {"x": 0, "y": 0}}]})");
  std::string error;
  auto atlas = eng::Atlas::Load(device_, path, &error);
  ASSERT_TRUE(atlas) << error;
  ASSERT_TRUE(atlas->Find("b"));
  EXPECT_EQ(atlas->Find("b")->pivot, (eng::Vec2{0, 0}));
  EXPECT_FLOAT_EQ(atlas->Find("a")->pixelsPerUnit, 80);
  // The bare array, as some tools write it, reads the same.
  auto bare = eng::Atlas::FromJson(
      device_, R"([{"filename": "a", "frame": {"x": 0, "y": 0, "w": 8, "h": 8}}])", path, &error);
  // FromJson takes the text directly and uses the path for finding the image and for naming the
  // file in errors.
  ASSERT_TRUE(bare) << error;
  EXPECT_EQ(bare->Sprites().size(), 1u);
}

// A frame NAME_halo is linked to NAME on load; a renderer asked for a halo draws that ring just
// under its sprite, in the halo's colour faded with the sprite's, and nothing for a frame without
// one.
TEST_F(RenderAtlas, AFramesHaloIsLinkedAndDrawnUnderItWhenAsked) {
  Write("fig.json", R"({"frames": {
    "a": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}},
    "a_halo": {"frame": {"x": 8, "y": 0, "w": 10, "h": 10}},
    "b": {"frame": {"x": 20, "y": 0, "w": 8, "h": 8}}}, "meta": {"image": "sheet.png"}})");
  eng::SpriteCatalogue sprites;
  std::string error;
  ASSERT_TRUE(sprites.LoadFolder(device_, folder_.string(), &error)) << error;
  const eng::Sprite* a = sprites.Find("fig/a");
  ASSERT_TRUE(a && a->halo) << "the atlas moved into the catalogue and kept the link";
  EXPECT_EQ(a->halo, sprites.Find("fig/a_halo"));
  EXPECT_EQ(sprites.Find("fig/b")->halo, nullptr);

  eng::RegisterEngineComponents();
  eng::World world;
  // The world is handed a pointer to this local, so the render system has to stay alive as long as
  // the world uses it.
  eng::RenderSystem render{device_, sprites, nullptr};
  world.AddSystem(&render);
  auto* cam = world.CreateObject("Main Camera");
  cam->setTag("MainCamera");
  cam->Add<eng::Camera>();
  auto* figure = world.CreateObject("Figure")->Add<eng::SpriteRenderer>();
  figure->sprite = a;
  figure->color.a = 0.5f;
  device_.SetRecording(true);
  // Draws one frame and returns its sprites. The counts 1, 2 and 1 below show that a recording
  // holds the latest frame and does not pile up.
  auto draws = [&] {
    render.Draw(world);
    return device_.RecordedSprites();
  };
  ASSERT_EQ(draws().size(), 1u) << "no halo asked for";
  // The halo's colour is the request for it: the frame has had a linked ring all along, but
  // nothing was drawn until this was set.
  figure->halo = {1, 0.8f, 0.2f, 0.8f};
  auto lit = draws();
  ASSERT_EQ(lit.size(), 2u);
  EXPECT_EQ(lit[0].source, a->halo->rect) << "the ring first, under the figure";
  EXPECT_FLOAT_EQ(lit[0].color.g, 0.8f);
  // The two alphas multiply: 0.8 of the halo times 0.5 of the sprite is 0.4.
  EXPECT_FLOAT_EQ(lit[0].color.a, 0.4f) << "faded with the sprite";
  EXPECT_EQ(lit[1].source, a->rect);
  figure->sprite = sprites.Find("fig/b");
  EXPECT_EQ(draws().size(), 1u) << "a frame without a halo draws alone";
  // Locals are destroyed in reverse order, so the render system goes before the world. Emptying
  // the world here happens while the system it points to still exists.
  world.Clear();
}

// Equality means the same frame of the same loaded atlas. Two frames with one rectangle differ,
// and so do two loads of the same text, so code can compare sprites to tell which state an object
// shows.
TEST_F(RenderAtlas, SpritesCompareEqualOnlyAsTheSameFrame) {
  const char* json = R"({"frames": {"normal": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}},
                                    "cracked": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}}})";
  auto egg = eng::Atlas::FromJson(device_, json, Path("sheet.json"));
  auto again = eng::Atlas::FromJson(device_, json, Path("sheet.json"));
  ASSERT_TRUE(egg && again);
  eng::Sprite normal = *egg->Find("normal");  // a copy still knows which frame it is
  EXPECT_TRUE(normal == *egg->Find("normal"));
  EXPECT_FALSE(normal == *egg->Find("cracked")) << "same rectangle, different frame";
  EXPECT_FALSE(normal == *again->Find("normal")) << "another atlas's frame";
  // Moving the atlas keeps sprite pointers valid.
  const eng::Sprite* before = egg->Find("cracked");
  eng::Atlas moved = std::move(*egg);
  // Sprites must live in storage that a move hands over whole. Keeping them inside the Atlas
  // object itself would leave components and halo links pointing at the old place.
  EXPECT_EQ(moved.Find("cracked"), before);
}

TEST_F(RenderAtlas, BrokenFilesGiveOneMessageNamingFileAndFrame) {
  // The JSON is broken in one way per case, and the fragment shows which rule caught it. The frame
  // at x 60 with width 8 ends at 68, past the 64-pixel sheet. Types are not converted: "8" is not
  // a width and 1 is not a value for rotated. A pixels-per-unit of 0 is refused, since sizes are
  // divided by it.
  struct Case {
    const char* json;
    const char* mentions;
  } cases[] = {
      {R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}})", "broken JSON"},
      {R"({"meta": {}})", "no \"frames\""},
      {R"({"frames": {}})", "no frames"},
      {R"({"frames": {"jump": {"pivot": {"x": 0.5, "y": 0.5}}}})", "frame 'jump'"},
      {R"({"frames": {"jump": {"frame": {"x": 60, "y": 0, "w": 8, "h": 8}}}})", "outside"},
      {R"({"frames": {"jump": {"frame": {"x": 0, "y": 0, "w": "8", "h": 8}}}})", "\"w\""},
      {R"({"frames": {"jump": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "rotated": true}}})",
       "rotated"},
      {R"({"frames": {"jump": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "rotated": 1}}})",
       "jump"},
      {R"({"frames": {"jump": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "pivot": 3}}})", "pivot"},
      {R"({"frames": [{"filename": "a", "frame": {"x": 0, "y": 0, "w": 8, "h": 8}},
                      {"filename": "a", "frame": {"x": 0, "y": 0, "w": 8, "h": 8}}]})",
       "appears twice"},
      {R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}]})", "filename"},
      {R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}}, "meta": {"ppu": 0}})",
       "ppu"},
      {R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}},
           "meta": {"image": "missing.png"}})",
       "missing.png"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(eng::Atlas::FromJson(device_, c.json, Path("sheet.json"), &error)) << c.json;
    // The text comes from memory here, yet the message still names the path that was passed in.
    EXPECT_NE(error.find("sheet.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  std::string error;
  // A file that cannot be opened is reported through the same error string, with no atlas
  // returned.
  EXPECT_FALSE(eng::Atlas::Load(device_, Path("nowhere.json"), &error));
  EXPECT_NE(error.find("nowhere.json"), std::string::npos) << error;
}

TEST_F(RenderAtlas, MissingFrameIsNamedWithItsAtlas) {
  auto atlas = eng::Atlas::FromJson(
      device_, R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}}})",
      Path("sheet.json"));
  ASSERT_TRUE(atlas);
  std::string error;
  // A missing frame gives a null pointer, so callers have to test the result; the message carries
  // both the atlas and the frame asked for.
  EXPECT_EQ(atlas->Find("walk_9", &error), nullptr);
  EXPECT_NE(error.find("sheet.json"), std::string::npos) << error;
  EXPECT_NE(error.find("'walk_9'"), std::string::npos) << error;
}

TEST_F(RenderAtlas, CatalogueLoadsAFolderAndFindsAtlasSlashFrame) {
  Write("sheet.json", R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}}})");
  // The frame name itself contains a slash. The lookup must split at the first one, giving atlas
  // items and frame fruit/50.
  Write("items.json", R"({"frames": {"fruit/50": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}},
                          "meta": {"image": "sheet.png"}})");
  Write("notes.txt", "not an atlas");
  eng::SpriteCatalogue catalogue;
  std::string error;
  ASSERT_TRUE(catalogue.LoadFolder(device_, folder_.string(), &error)) << error;
  // The folder also holds sheet.png and notes.txt; neither counts as an atlas.
  EXPECT_EQ(catalogue.AtlasCount(), 2u);
  ASSERT_TRUE(catalogue.Find("items/fruit/50", &error)) << error;
  EXPECT_EQ(catalogue.Find("items/fruit/50")->name, "fruit/50");
  EXPECT_TRUE(catalogue.Find("sheet/a"));
  // The three ways a lookup can miss: an unknown atlas, an unknown frame in a known atlas, and a
  // name with no slash to split.
  struct Miss {
    const char* name;
    const char* mentions;
  } misses[] = {
      {"nope/a", "no atlas named 'nope'"}, {"sheet/b", "no frame 'b'"}, {"a", "\"atlas/frame\""}};
  for (const Miss& m : misses) {
    EXPECT_EQ(catalogue.Find(m.name, &error), nullptr);
    EXPECT_NE(error.find(m.mentions), std::string::npos) << error;
  }
  // A broken atlas in the folder fails the whole load, naming it.
  Write("zz_broken.json", "{");
  // A fresh catalogue, so the result does not depend on what the first one has already loaded.
  eng::SpriteCatalogue second;
  EXPECT_FALSE(second.LoadFolder(device_, folder_.string(), &error));
  EXPECT_NE(error.find("zz_broken.json"), std::string::npos) << error;
}

TEST(RenderTextures, MissingOrForeignImageNamesTheFile) {
  eng::HeadlessRenderDevice device;
  std::string error;
  EXPECT_EQ(device.LoadTexture("/no/such/art.png", &error), eng::kNoTexture);
  EXPECT_NE(error.find("/no/such/art.png"), std::string::npos) << error;
  auto text =
      fs::temp_directory_path() / ("tidelark-tests-" + std::to_string(::getpid())) / "not-a.png";
  // An output stream does not create folders, and this test has no fixture to do it.
  fs::create_directories(text.parent_path());
  std::ofstream(text) << "this is text, not a picture, and long enough for a header";
  // The .png ending is not enough: the content decides, and the message says so.
  EXPECT_EQ(device.LoadTexture(text.string(), &error), eng::kNoTexture);
  EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
}

}  // namespace
