/*
 * Feeds short palettes, sprite grids and tileset sources, written as string literals, through the
 * pixelart library and checks the results, from parsed colours to packed sheets and their JSON
 * index. Sprite text is parsed with the colours of smallPalette, and the resulting frames go on to
 * the atlas or tileset builder where that step is under test. Bad input runs through expectError,
 * which ties an error to its source line, so line breaks inside the literals count. Duplicate
 * names are tested across files, so that test writes two sprite files to the temp directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "pixelart/Atlas.h"
#include "pixelart/AtlasPacker.h"
#include "pixelart/Palette.h"
#include "pixelart/SourceError.h"
#include "pixelart/SpriteSource.h"
#include "pixelart/Tileset.h"

namespace {

using pixelart::Palette;
using pixelart::SourceError;

// The grids below rely on this pair: 'k' is opaque, 'r' has alpha 0x80, and their red channels
// differ, so one channel tells them apart. The error cases use 'q' and 'z' because neither is
// defined here.
Palette smallPalette() {
  Palette p;
  p.parse("# outline\nk 1b1b2a\nr d8433c80\n", "test.pal");
  return p;
}

// Runs `fn`, expecting a SourceError at `line` whose message contains `text`.
template <typename Fn>
void expectError(Fn fn, int line, const std::string& text) {
  // FAIL records the failure and returns from this helper, not from the calling test, so later
  // cases in a table still run. An exception of another type is not caught here and fails the
  // whole test.
  try {
    fn();
    FAIL() << "expected an error containing '" << text << "'";
  } catch (const SourceError& e) {
    EXPECT_EQ(e.line(), line) << e.what();
    EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
  }
}

TEST(ToolsPixelart, PaletteReadsRgbAndRgbaAndKeepsDotTransparent) {
  const Palette p = smallPalette();
  EXPECT_EQ(p.colour('k'), (pixelart::Rgba{0x1b, 0x1b, 0x2a, 255}));
  EXPECT_EQ(p.colour('r'), (pixelart::Rgba{0xd8, 0x43, 0x3c, 0x80}));
  EXPECT_TRUE(p.has('.'));
  EXPECT_EQ(p.colour('.').a, 0);
  EXPECT_FALSE(p.has('z'));
}

TEST(ToolsPixelart, PaletteErrorsNameTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"k 000000\nzz 112233\n", 2, "one character"},
      {"\n. 000000\n", 2, "always transparent"},
      {"k 12345\n", 1, "RRGGBB"},
      {"k 12345g\n", 1, "RRGGBB"},
      {"k 123456 extra\n", 1, "unexpected text"},
  };
  for (const Case& c : cases) {
    // A fresh palette per case keeps the entries read before one error, such as 'k' in the first
    // case, out of the next.
    Palette p;
    expectError([&] { p.parse(c.text, "bad.pal"); }, c.line, c.message);
  }
}

TEST(ToolsPixelart, SpriteFramesKeepPixelsAndPivots) {
  const auto frames = pixelart::parseSprites(
      "# two frames\nframe a\nk.r\nrrk\n\nframe b_0\npivot 0 1\nk\n", "t.sprite", smallPalette());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].name, "a");
  EXPECT_EQ(frames[0].width, 3);
  EXPECT_EQ(frames[0].height, 2);
  EXPECT_EQ(frames[0].pivotX, 1) << "default pivot is the middle of the bottom edge";
  EXPECT_EQ(frames[0].pivotY, 2);
  EXPECT_EQ(frames[0].pixels[1].a, 0) << "'.' is transparent";
  EXPECT_EQ(frames[0].pixels[3].r, 0xd8);
  EXPECT_EQ(frames[1].pivotX, 0);
  EXPECT_EQ(frames[1].pivotY, 1);
  EXPECT_EQ(frames[1].line, 6);
}

// A rim grows the frame a pixel each way and rings the figure side on (never corner to corner);
// a halo is the ring alone, as a second frame. The figure and its pivot keep their place.
TEST(ToolsPixelart, RimAndHaloRingTheFigureAndKeepItsPlace) {
  // The 2x2 figure becomes 4x4, one pixel added on each side, so the pivot moves from 1 2 to 2 3
  // to stay on the same spot of the figure. The halo comes before the figure in the result, hence
  // the swapped indices in the loop below.
  const auto frames = pixelart::parseSprites("frame a\npivot 1 2\nrim r\nhalo k\n.k\nkk\n",
                                             "t.sprite", smallPalette());
  ASSERT_EQ(frames.size(), 2u);
  const std::string rimmed =
      "..r."
      ".rkr"
      "rkkr"
      ".rr.";
  const std::string halo =
      "..k."
      ".k.k"
      "k..k"
      ".kk.";
  for (const auto& [frame, want, name] :
       {std::tuple{&frames[1], rimmed, "a"}, std::tuple{&frames[0], halo, "a_halo"}}) {
    EXPECT_EQ(frame->name, name);
    ASSERT_EQ(frame->width, 4);
    ASSERT_EQ(frame->height, 4);
    EXPECT_EQ(frame->pivotX, 2);
    EXPECT_EQ(frame->pivotY, 3);
    std::string got;
    for (const auto& p : frame->pixels)
      got += p.a == 0 ? '.' : p.r == 0x1b ? 'k' : 'r';
    EXPECT_EQ(got, want) << name;
  }
}

TEST(ToolsPixelart, SpriteErrorsNameTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"frame a\nkk\nk\n", 3, "ragged row"},
      {"frame a\nkk\nkq\n", 3, "unknown palette character 'q' at column 2"},
      {"kk\n", 1, "expected 'frame NAME'"},
      {"frame\nkk\n", 1, "expected 'frame NAME'"},
      {"frame a b\nkk\n", 1, "expected 'frame NAME'"},
      {"frame a\n\nframe b\nk\n", 1, "has no rows"},
      {"frame a\npivot 1\nk\n", 2, "pivot X Y"},
      {"frame a\npivot 5 0\nk\n", 1, "outside"},
      {"frame a\nk k\n", 2, "blank inside a grid row"},
      {"frame a\nrim z\nk\n", 2, "one colour of the palette"},
      {"frame a\nhalo .\nk\n", 2, "one colour of the palette"},
      {"frame a\nrim k k\nk\n", 2, "one colour of the palette"},
  };
  for (const Case& c : cases) {
    expectError([&] { pixelart::parseSprites(c.text, "bad.sprite", smallPalette()); }, c.line,
                c.message);
  }
}

TEST(ToolsPixelart, DuplicateFrameNamesAcrossFilesAreRejected) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / "tidelark_tools_pixelart").string();
  // An existing directory is no error, and opening the streams truncates old contents, so a rerun
  // starts from the same files. Each stream is a temporary that closes at the end of its
  // statement, which puts the text on disk before loadSprites reads it.
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/first.sprite") << "frame dot\nk\n";
  std::ofstream(dir + "/second.sprite")
      << "# the same name again\nframe other\nr\n\nframe dot\nr\n";
  expectError(
      [&] {
        pixelart::loadSprites({dir + "/first.sprite", dir + "/second.sprite"}, smallPalette());
      },
      5, "duplicate frame name 'dot' (first defined at " + dir + "/first.sprite:1)");
}

TEST(ToolsPixelart, PackedRectsNeverOverlapAndKeepPadding) {
  // The remainders give a repeatable mix of widths 1 to 33 and heights 1 to 29; i = 5, for
  // instance, gives 3 by 27.
  std::vector<pixelart::Size> sizes;
  for (int i = 0; i < 60; ++i)
    sizes.push_back({1 + (i * 7) % 33, 1 + (i * 11) % 29});
  sizes.push_back({300, 5});  // wider than the first width tried
  const auto packing = pixelart::packRects(sizes, 1);
  ASSERT_EQ(packing.rects.size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto& a = packing.rects[i];
    EXPECT_EQ(a.w, sizes[i].w);
    EXPECT_EQ(a.h, sizes[i].h);
    EXPECT_GE(a.x, 1);
    EXPECT_GE(a.y, 1);
    EXPECT_LE(a.x + a.w + 1, packing.width) << "rect " << i << " leaves the sheet";
    EXPECT_LE(a.y + a.h + 1, packing.height) << "rect " << i << " leaves the sheet";
    // Starting at i + 1 visits each pair once, which is enough because the test for being apart is
    // symmetric. With a.x = 1 and a.w = 4, a neighbour on the right must start at 6 or later,
    // leaving column 5 free.
    for (std::size_t j = i + 1; j < sizes.size(); ++j) {
      const auto& b = packing.rects[j];
      // Growing one rect by the padding must still leave it apart from the other.
      const bool apart = a.x + a.w + 1 <= b.x || b.x + b.w + 1 <= a.x || a.y + a.h + 1 <= b.y ||
                         b.y + b.h + 1 <= a.y;
      EXPECT_TRUE(apart) << "rects " << i << " and " << j << " touch or overlap";
    }
  }
}

TEST(ToolsPixelart, AtlasIndexUsesTheFramesLayout) {
  // The source lists walk_1 first, so the expected walk_0, walk_1 order shows that the animation
  // is sorted and not taken in file order. The default pivot of the 2x2 walk_0 is 1 2, stored as
  // fractions of the frame: 0.5 and 1.0.
  const auto frames = pixelart::parseSprites("frame walk_1\nkr\n\nframe walk_0\nrk\nkk\n",
                                             "t.sprite", smallPalette());
  const auto atlas = pixelart::buildAtlas(frames, "hero.png");
  const auto index = nlohmann::json::parse(atlas.index);
  EXPECT_EQ(index["meta"]["image"], "hero.png");
  EXPECT_EQ(index["meta"]["ppu"], 80);
  EXPECT_EQ(index["meta"]["animations"]["walk"], (nlohmann::json{"walk_0", "walk_1"}));
  const auto& r = index["frames"]["walk_0"]["frame"];
  EXPECT_EQ(r["w"], 2);
  EXPECT_EQ(r["h"], 2);
  EXPECT_DOUBLE_EQ(index["frames"]["walk_0"]["pivot"]["x"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(index["frames"]["walk_0"]["pivot"]["y"].get<double>(), 1.0);
  // The pixel at the frame's top-left is the source's first character ('r').
  const int x = r["x"], y = r["y"];
  EXPECT_EQ(atlas.pixels[static_cast<std::size_t>(y) * atlas.width + x].r, 0xd8);
}

TEST(ToolsPixelart, TilesetAnimationsNameTheirFramesByCell) {
  const auto frames = pixelart::parseSprites(
      "frame lava\nkk\nkk\n\nframe big\nkkkk\nkkkk\n\nframe lava_1\nrr\nrr\n", "t.sprite",
      smallPalette());
  // The animation begins with lava itself, then follows the names listed after the duration, and
  // the 150 applies to every frame of it.
  const auto source = pixelart::parseTilesetSource(
      "atlas tiles\ntile 2\nlava collider=none\nanimate lava 150 lava_1\n", "t.tileset");
  const auto index =
      nlohmann::json::parse(pixelart::buildTileset(frames, source, "t", "t.png").index);
  // "big" takes cells 1 and 2, so the second frame is cell 3.
  EXPECT_EQ(
      index["tiles"][0]["animation"],
      nlohmann::json::parse(R"([{"tileid": 0, "duration": 150}, {"tileid": 3, "duration": 150}])"));
  EXPECT_FALSE(index["tiles"][3].contains("animation"));

  expectError([] { pixelart::parseTilesetSource("atlas t\nanimate lava 0 lava_1\n", "t.tileset"); },
              2, "milliseconds above 0");
  expectError([] { pixelart::parseTilesetSource("atlas t\n\nanimate lava 100\n", "t.tileset"); }, 3,
              "names no frame");
  // The first name does not exist; the second does, but is 4 pixels wide where a tile is 2.
  // Parsing sees no frames and must accept both, so it stays outside expectError, and buildTileset
  // raises the error with the line of the 'animate' entry.
  for (const char* wrong : {"lava_2", "big"}) {
    const auto bad = pixelart::parseTilesetSource(
        std::string("atlas t\ntile 2\nanimate lava 100 ") + wrong + "\n", "t.tileset");
    expectError([&] { pixelart::buildTileset(frames, bad, "t", "t.png"); }, 3, wrong);
  }
}

}  // namespace
