#pragma once

#include <string>
#include <vector>

#include "pixelart/Palette.h"

namespace pixelart {

// One named picture from a sprite file, with its pixels already resolved to colours.
struct Frame {
  std::string name;
  int width = 0;
  int height = 0;
  // Pivot in pixels from the top-left corner; defaults to the middle of the bottom edge,
  // where a standing character touches the ground.
  int pivotX = 0;
  int pivotY = 0;
  std::vector<Rgba> pixels;  // row-major, width * height
  std::string file;
  int line = 0;  // line of the "frame" directive, for messages about the frame
};

// Reads a sprite file: "frame NAME", an optional "pivot X Y", then rows of palette characters
// up to a blank line or the next directive. Lines starting with '#' outside a grid are comments.
// Throws SourceError naming the file and line of the first fault.
std::vector<Frame> parseSprites(const std::string& text, const std::string& fileName,
                                const Palette& palette);

// Parses every file and rejects a frame name used twice in the same atlas.
std::vector<Frame> loadSprites(const std::vector<std::string>& paths, const Palette& palette);

}  // namespace pixelart
