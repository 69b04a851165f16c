/*
 * Draws text as textured quads cut from a glyph sheet written out in the source as rows of '#' and
 * '.'. The constructor reads each glyph through GlyphPixel, paints it into a grid of cells and
 * hands the pixels to the device; after that DrawText only picks cells out of that texture.
 * MeasureText and DrawText walk the bytes through the same helper with the same advance and line
 * height, so a measured block matches the drawn one. A texture id means something only to the
 * device that made it, so DrawText needs the device the font was built on.
 */
#include "engine/render/PixelFont.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace eng {
namespace {

// Glyph index 0 is the space (32) and index 94 is '~' (126); the sheet, the texture and the source
// rectangles all count this way.
constexpr int kFirst = 32;
constexpr int kCount = 95;
constexpr int kPerBlock = 12;  // glyphs side by side in each block of the sheet below
// The texture grid is independent of the sheet's blocks of 12: 95 glyphs at 16 a row need 6 rows,
// which makes it 16 × 6 = 96 by 6 × 9 = 54 pixels.
constexpr int kColumns = 16;   // glyphs a row in the texture
// The extra column and row of each cell stay transparent and keep neighbouring glyphs apart in the
// texture.
constexpr int kCellWidth = PixelFont::kGlyphWidth + 1;
constexpr int kCellHeight = PixelFont::kGlyphHeight + 1;

// The font sheet: blocks of 12 glyphs, 8 rows each, glyphs separated by a space ('#' is ink).
// clang-format off
constexpr const char* kSheet[] = {
    // sp     !     "     #     $     %     &     '     (     )     *     +
    "..... ..#.. .#.#. .#.#. ..#.. ##... .##.. ..#.. ...#. .#... ..... .....",
    "..... ..#.. .#.#. .#.#. .#### ##..# #..#. ..#.. ..#.. ..#.. ..#.. ..#..",
    "..... ..#.. ..... ##### #.#.. ...#. #.#.. .#... .#... ...#. #.#.# ..#..",
    "..... ..#.. ..... .#.#. .###. ..#.. .#... ..... .#... ...#. .###. #####",
    "..... ..#.. ..... ##### ..#.# .#... #.#.# ..... .#... ...#. #.#.# ..#..",
    "..... ..... ..... .#.#. ####. #..## #..#. ..... ..#.. ..#.. ..#.. ..#..",
    "..... ..#.. ..... .#.#. ..#.. ...## .##.# ..... ...#. .#... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // ,     -     .     /     0     1     2     3     4     5     6     7
    "..... ..... ..... ..... .###. ..#.. .###. ##### ...#. ##### ..##. #####",
    "..... ..... ..... ....# #...# .##.. #...# ...#. ..##. #.... .#... ....#",
    "..... ..... ..... ...#. #..## ..#.. ....# ..#.. .#.#. ####. #.... ...#.",
    "..... ##### ..... ..#.. #.#.# ..#.. ...#. ...#. #..#. ....# ####. ..#..",
    "..... ..... ..... .#... ##..# ..#.. ..#.. ....# ##### ....# #...# .#...",
    ".##.. ..... .##.. #.... #...# ..#.. .#... #...# ...#. #...# #...# .#...",
    "..#.. ..... .##.. ..... .###. .###. ##### .###. ...#. .###. .###. .#...",
    ".#... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // 8     9     :     ;     <     =     >     ?     @     A     B     C
    ".###. .###. ..... ..... ...#. ..... .#... .###. .###. .###. ####. .###.",
    "#...# #...# .##.. .##.. ..#.. ..... ..#.. #...# #...# #...# #...# #...#",
    "#...# #...# .##.. .##.. .#... ##### ...#. ....# ....# #...# #...# #....",
    ".###. .#### ..... ..... #.... ..... ....# ...#. .##.# ##### ####. #....",
    "#...# ....# .##.. .##.. .#... ##### ...#. ..#.. #.#.# #...# #...# #....",
    "#...# ...#. .##.. ..#.. ..#.. ..... ..#.. ..... #.#.# #...# #...# #...#",
    ".###. .##.. ..... .#... ...#. ..... .#... ..#.. .###. #...# ####. .###.",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // D     E     F     G     H     I     J     K     L     M     N     O
    "###.. ##### ##### .###. #...# .###. ..### #...# #.... #...# #...# .###.",
    "#..#. #.... #.... #...# #...# ..#.. ...#. #..#. #.... ##.## #...# #...#",
    "#...# #.... #.... #.... #...# ..#.. ...#. #.#.. #.... #.#.# ##..# #...#",
    "#...# ####. ####. #.### ##### ..#.. ...#. ##... #.... #.#.# #.#.# #...#",
    "#...# #.... #.... #...# #...# ..#.. ...#. #.#.. #.... #...# #..## #...#",
    "#..#. #.... #.... #...# #...# ..#.. #..#. #..#. #.... #...# #...# #...#",
    "###.. ##### #.... .#### #...# .###. .##.. #...# ##### #...# #...# .###.",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // P     Q     R     S     T     U     V     W     X     Y     Z     [
    "####. .###. ####. .#### ##### #...# #...# #...# #...# #...# ##### .###.",
    "#...# #...# #...# #.... ..#.. #...# #...# #...# #...# #...# ....# .#...",
    "#...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. #...# ...#. .#...",
    "####. #...# ####. .###. ..#.. #...# #...# #.#.# ..#.. .#.#. ..#.. .#...",
    "#.... #.#.# #.#.. ....# ..#.. #...# #...# #.#.# .#.#. ..#.. .#... .#...",
    "#.... #..#. #..#. ....# ..#.. #...# .#.#. #.#.# #...# ..#.. #.... .#...",
    "#.... .##.# #...# ####. ..#.. .###. ..#.. .#.#. #...# ..#.. ##### .###.",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // \     ]     ^     _     `     a     b     c     d     e     f     g
    "..... .###. ..#.. ..... .#... ..... #.... ..... ....# ..... ..##. .....",
    "#.... ...#. .#.#. ..... ..#.. ..... #.... ..... ....# ..... .#..# .....",
    ".#... ...#. #...# ..... ...#. .###. #.##. .###. .##.# .###. .#... .####",
    "..#.. ...#. ..... ..... ..... ....# ##..# #.... #..## #...# ###.. #...#",
    "...#. ...#. ..... ..... ..... .#### #...# #.... #...# ##### .#... #...#",
    "....# ...#. ..... ..... ..... #...# #...# #...# #...# #.... .#... .####",
    "..... .###. ..... ..... ..... .#### ####. .###. .#### .###. .#... ....#",
    "..... ..... ..... ##### ..... ..... ..... ..... ..... ..... ..... .###.",
    // h     i     j     k     l     m     n     o     p     q     r     s
    "#.... ..#.. ...#. #.... .##.. ..... ..... ..... ..... ..... ..... .....",
    "#.... ..... ..... #.... ..#.. ..... ..... ..... ..... ..... ..... .....",
    "#.##. .##.. ..##. #..#. ..#.. ##.#. #.##. .###. ####. .#### #.##. .####",
    "##..# ..#.. ...#. #.#.. ..#.. #.#.# ##..# #...# #...# #...# ##..# #....",
    "#...# ..#.. ...#. ##... ..#.. #.#.# #...# #...# #...# #...# #.... .###.",
    "#...# ..#.. ...#. #.#.. ..#.. #...# #...# #...# ####. .#### #.... ....#",
    "#...# .###. #..#. #..#. .###. #...# #...# .###. #.... ....# #.... ####.",
    "..... ..... .##.. ..... ..... ..... ..... ..... #.... ....# ..... .....",
    // t     u     v     w     x     y     z     {     |     }     ~
    ".#... ..... ..... ..... ..... ..... ..... ...## ..#.. ##... .....",
    ".#... ..... ..... ..... ..... ..... ..... ..#.. ..#.. ..#.. .....",
    "###.. #...# #...# #...# #...# #...# ##### ..#.. ..#.. ..#.. .#...",
    ".#... #...# #...# #...# .#.#. #...# ...#. ##... ..#.. ...## #.#.#",
    ".#... #...# #...# #.#.# ..#.. #...# ..#.. ..#.. ..#.. ..#.. ...#.",
    ".#..# #..## .#.#. #.#.# .#.#. .#### .#... ..#.. ..#.. ..#.. .....",
    "..##. .##.# ..#.. .#.#. #...# ....# ##### ...## ..#.. ##... .....",
    "..... ..... ..... ..... ..... .###. ..... ..... ..... ..... .....",
};
// clang-format on

constexpr int kSheetRows = int(sizeof(kSheet) / sizeof(kSheet[0]));
// 95 glyphs round up to 8 blocks of 8 rows, so 64 strings. A lost or added row would shift the
// glyphs after it, so it stops the build; the length of a row is not checked here.
static_assert(kSheetRows == ((kCount + kPerBlock - 1) / kPerBlock) * PixelFont::kGlyphHeight);

// Bytes outside 32..126 fall back to the index of '?', 63 - 32 = 31, so the result is a valid
// glyph for any input byte.
int GlyphIndex(unsigned char c) {
  return c >= kFirst && c < kFirst + kCount ? c - kFirst : '?' - kFirst;
}

// Walks printable characters, turning a UTF-8 sequence into a single '?'.
template <typename Visit>
void ForEachGlyph(std::string_view text, Visit&& visit) {
  // The loop variable is unsigned so that bytes from 0x80 up compare as such even where char is
  // signed. "é" is 0xC3 0xA9: the first byte is visited and later becomes '?', the second is
  // skipped. Control characters are passed on too, so callers must deal with '\n' themselves.
  for (unsigned char c : text) {
    if (c >= 0x80 && c < 0xC0) continue;  // UTF-8 continuation byte
    visit(c);
  }
}

}  // namespace

// Finds the glyph's block, then its place in the block's rows. 'A' is index 33: block 33 / 12 = 2
// starts at row 16, and 33 % 12 = 9 starts at character 9 × 6 = 54. Coordinates outside the glyph
// read as unset, so they never reach the sheet.
bool PixelFont::GlyphPixel(char c, int x, int y) {
  if (x < 0 || x >= kGlyphWidth || y < 0 || y >= kGlyphHeight) return false;
  int index = GlyphIndex(static_cast<unsigned char>(c));
  const char* row = kSheet[(index / kPerBlock) * kGlyphHeight + y];
  return row[(index % kPerBlock) * (kGlyphWidth + 1) + x] == '#';
}

PixelFont::PixelFont(RenderDevice& device) {
  int width = kColumns * kCellWidth;
  int height = ((kCount + kColumns - 1) / kColumns) * kCellHeight;
  // Starts as transparent black, so only ink has to be written and the gaps between cells need no
  // work.
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 0);
  for (int i = 0; i < kCount; ++i) {
    int cellX = (i % kColumns) * kCellWidth;
    int cellY = (i / kColumns) * kCellHeight;
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        if (!GlyphPixel(char(kFirst + i), x, y)) continue;
        // Row-major offset at 4 bytes a pixel. 'A' (index 33) has its cell at x = 1 × 6 = 6 and y
        // = 2 × 9 = 18; DrawText works out its source rectangles with the same formula, so the two
        // must change together.
        std::uint8_t* p = &rgba[(std::size_t(cellY + y) * width + cellX + x) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;  // white ink, tinted by the draw colour
      }
    }
  }
  // If the device returns kNoTexture the font still exists and measures, but DrawText draws
  // nothing.
  texture_ = device.CreateTexture(width, height, rgba.data());
}

// Counts columns per line and keeps the widest. Empty text still counts as one line, so it
// measures 0 wide and 8 high at scale 1.
Vec2 PixelFont::MeasureText(std::string_view text, float scale) const {
  int lines = 1;
  int column = 0;
  int widest = 0;
  ForEachGlyph(text, [&](unsigned char c) {
    if (c == '\n') {
      ++lines;
      column = 0;
      return;
    }
    ++column;
    if (column > widest) widest = column;
  });
  // The last column and the last line carry no spacing after them, hence the - 1. "A\nBCD" at
  // scale 1 is 3 × 6 - 1 = 17 wide and 2 × 9 - 1 = 17 high.
  float width = widest > 0 ? float(widest * kAdvance - 1) : 0.0f;
  float height = float(lines * kLineHeight - 1);
  return {width * scale, height * scale};
}

void PixelFont::DrawText(RenderDevice& device, std::string_view text, Vec2 position, float scale,
                         Color color, TextAlign align, TextAnchor anchor) const {
  if (texture_ == kNoTexture || text.empty()) return;
  float top = position.y;
  // The anchor moves the whole block, so it needs the height of all lines together. "Hi" at scale
  // 2 is 16 high; anchored Middle at y = 100 its top is 92.
  if (anchor != TextAnchor::Top) {
    float height = MeasureText(text, scale).y;
    top -= anchor == TextAnchor::Middle ? height * 0.5f : height;
  }
  // Whole canvas pixels, so every glyph pixel keeps the same size.
  top = std::round(top);

  // One draw is filled in once and reused; only the source cell and the centre change from glyph
  // to glyph.
  SpriteDraw draw;
  draw.texture = texture_;
  draw.size = {kGlyphWidth * scale, kGlyphHeight * scale};
  draw.color = color;
  draw.source.w = kGlyphWidth;
  draw.source.h = kGlyphHeight;

  std::size_t lineStart = 0;
  // The <= lets a trailing '\n' yield one last empty line, as MeasureText counts it. It also ends
  // the loop: the last line sets lineEnd to the text size, and lineStart then goes one past it.
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    float left = position.x;
    // Each line is measured on its own, so lines of different length are centred or right-aligned
    // separately.
    if (align != TextAlign::Left) {
      float width = MeasureText(line, scale).x;
      left -= align == TextAlign::Centre ? width * 0.5f : width;
    }
    // Centring often lands on half a pixel: "Hi" at scale 1 is 11 wide, and half of that is 5.5.
    float x = std::round(left);
    ForEachGlyph(line, [&](unsigned char c) {
      // A space costs no draw but still moves x on below.
      if (c != ' ') {
        int index = GlyphIndex(c);
        draw.source.x = (index % kColumns) * kCellWidth;
        draw.source.y = (index / kColumns) * kCellHeight;
        // SpriteDraw is placed by its centre, while x and top are the glyph's top-left corner.
        draw.centre = {x + draw.size.x * 0.5f, top + draw.size.y * 0.5f};
        device.DrawSprite(draw);
      }
      x += kAdvance * scale;
    });
    top += kLineHeight * scale;
    lineStart = lineEnd + 1;
  }
}

}  // namespace eng
