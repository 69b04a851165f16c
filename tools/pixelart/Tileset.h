#pragma once
// Lays an atlas's frames out on a fixed grid for the Tiled editor: a tileset image and the
// matching .tsj, with per-tile class and properties (collision) from a small source file.

#include <string>
#include <utility>
#include <vector>

#include "pixelart/Atlas.h"
#include "pixelart/SpriteSource.h"

namespace pixelart {

// One "PATTERN key=value ..." line: PATTERN is a frame name, or a prefix ending in '*'.
struct TileRule {
  std::string pattern;
  std::vector<std::pair<std::string, std::string>> properties;
  bool Matches(const std::string& frame) const;
};

// One "animate TILE MS FRAME..." line: where TILE is painted, Tiled and the game cycle it through
// its own picture and then each FRAME, MS milliseconds apiece.
struct TileAnimationRule {
  std::string tile;
  int durationMs = 0;
  std::vector<std::string> frames;
  int line = 0;
};

// A .tileset file:
//   atlas tiles        the art folder it lays out
//   columns 8          cells per row of the image
//   tile 16            cell size in pixels (frames must be whole multiples of it)
//   ground_* collider=box
//   animate lava_top 200 lava_top_1 lava_top_2
// Later rules add to (and override keys of) earlier ones. Throws SourceError on a bad line.
struct TilesetSource {
  std::string fileName;
  std::string atlas;
  int columns = 8;
  int tileSize = 16;
  std::vector<TileRule> rules;
  std::vector<TileAnimationRule> animations;
};
TilesetSource parseTilesetSource(const std::string& text, const std::string& fileName);

// Frames go into cells in source order; a frame bigger than one cell takes several consecutive
// cells, row by row, each with its frame's class and "cellX"/"cellY" properties. Cells have a 1 px
// margin and 2 px spacing filled by repeating each tile's edge, so a filtered or offset draw never
// samples a neighbour. A frame that is not a whole number of cells fills the top-left of its
// cells, the rest transparent. `index` is the .tsj text. Throws SourceError for an animation that
// names a frame the art lacks or one bigger than a cell.
Atlas buildTileset(const std::vector<Frame>& frames, const TilesetSource& source,
                   const std::string& name, const std::string& imageName);

}  // namespace pixelart
