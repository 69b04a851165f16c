#pragma once

#include <string>
#include <vector>

#include "pixelart/AtlasPacker.h"
#include "pixelart/SpriteSource.h"

namespace pixelart {

// A packed sheet and its frame index in the common sprite-sheet "frames" layout:
// {"frames": {name: {"frame": {x,y,w,h}, "pivot": {x,y}, ...}}, "meta": {"image", "ppu", ...}}.
// Pivots are fractions of the frame size from its top-left corner, as sprite-sheet tools write
// them; "pivotPixels" repeats them in whole pixels.
struct Atlas {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // row-major, width * height
  std::string index;         // JSON text
};

// Art is drawn at 80 pixels per world unit.
constexpr int kPixelsPerUnit = 80;

Atlas buildAtlas(const std::vector<Frame>& frames, const std::string& imageName,
                 int ppu = kPixelsPerUnit);

// Writes the sheet as PNG and the index as JSON beside it, each through a temporary file and a
// rename so an interrupted build never leaves half a file. Throws std::runtime_error naming
// the file on failure.
void saveAtlas(const Atlas& atlas, const std::string& pngPath, const std::string& jsonPath);

}  // namespace pixelart
