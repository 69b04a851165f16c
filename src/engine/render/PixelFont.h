#pragma once
// The game's own pixel font: ASCII 32..126 as 5×7 glyphs with one descender row, drawn from a
// texture built at start. Text is laid out in canvas pixels; a whole-number scale keeps it crisp.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/RenderDevice.h"

namespace eng {

enum class TextAlign { Left, Centre, Right };   // each line against position.x
enum class TextAnchor { Top, Middle, Bottom };  // the whole block against position.y

class PixelFont {
 public:
  static constexpr int kGlyphWidth = 5;
  static constexpr int kGlyphHeight = 8;  // 7 rows above the baseline, 1 below
  static constexpr int kAdvance = 6;      // glyph plus one column of spacing
  static constexpr int kLineHeight = 9;   // glyph plus one row of spacing

  // Builds the glyph texture on `device` (sizes only, on the headless device).
  explicit PixelFont(RenderDevice& device);

  // Size in canvas pixels of `text` at `scale`; '\n' starts a new line. Characters outside
  // printable ASCII (including each UTF-8 sequence) show as '?'.
  Vec2 MeasureText(std::string_view text, float scale = 1) const;

  // One sprite draw per visible character; allocates nothing.
  void DrawText(RenderDevice& device, std::string_view text, Vec2 position, float scale = 1,
                Color color = {}, TextAlign align = TextAlign::Left,
                TextAnchor anchor = TextAnchor::Top) const;

  TextureId Texture() const { return texture_; }
  // Whether pixel (x, y) of the glyph for `c` is set (x right, y down, within 5×8).
  static bool GlyphPixel(char c, int x, int y);

 private:
  TextureId texture_ = kNoTexture;
};

}  // namespace eng
