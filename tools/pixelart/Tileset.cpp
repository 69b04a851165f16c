/*
 * Turns sprite frames into a tileset image and its Tiled JSON. parseTilesetSource reads the layout
 * settings, property rules and animations; buildTileset cuts the frames into cells, paints them on
 * a grid and then writes the JSON. A cell's position in the cells vector fixes both its place in
 * the image and its tile id, so every later step relies on that order. Adding or reordering frames
 * therefore shifts ids that existing maps may refer to.
 */
#include "pixelart/Tileset.h"

#include <algorithm>
#include <sstream>

#include "pixelart/SourceError.h"

namespace pixelart {

namespace {

// These leave room for the one-pixel ring round each tile: the margin holds one ring, and the
// spacing holds one from each of two neighbours. With 16-pixel tiles, tile 0 covers x 1 to 16, its
// ring takes 17, the next ring takes 18 and tile 1 starts at 19.
constexpr int kMargin = 1;
constexpr int kSpacing = 2;

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The limit of four digits keeps std::stoi from overflowing, so the largest value is 9999. Signs
// are refused along with other non-digits. On "0" it returns false after already storing 0, so a
// caller must not use the value after a failure.
bool parsePositive(const std::string& word, int* out) {
  if (word.empty() || word.size() > 4 || word.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *out = std::stoi(word);
  return *out > 0;
}

// One grid square of a frame. It borrows the frame by pointer, so the frames vector must stay
// unchanged while cells are in use. multi is set on every cell of a frame that needs more than
// one.
struct Cell {
  const Frame* frame = nullptr;
  int cellX = 0;
  int cellY = 0;
  bool multi = false;
};

}  // namespace

// "ground_*" matches "ground_top" and "ground_" but not "ground", and "*" alone matches every
// frame. A star anywhere but at the end is an ordinary character.
bool TileRule::Matches(const std::string& frame) const {
  if (!pattern.empty() && pattern.back() == '*')
    return frame.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return frame == pattern;
}

TilesetSource parseTilesetSource(const std::string& text, const std::string& fileName) {
  TilesetSource source;
  source.fileName = fileName;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // The rest of the line goes from the first '#', wherever it stands, so no name or value can
    // contain one.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string head;
    if (!(words >> head)) continue;
    std::string word;
    // Keywords are tested before rules, so a frame called "tile", "atlas", "columns" or "animate"
    // cannot be named exactly as a pattern; a prefix such as "til*" still reaches it.
    if (head == "atlas" || head == "columns" || head == "tile") {
      if (!(words >> word)) throw SourceError(fileName, lineNo, "\"" + head + "\" needs a value");
      if (head == "atlas") {
        source.atlas = word;
      } else if (!parsePositive(word, head == "columns" ? &source.columns : &source.tileSize)) {
        throw SourceError(fileName, lineNo, "\"" + head + "\" needs a whole number above 0");
      }
      continue;
    }
    if (head == "animate") {
      TileAnimationRule animation;
      // Kept because frame names can be checked only in buildTileset, where the art is known; the
      // error can then still point at this line.
      animation.line = lineNo;
      if (!(words >> animation.tile) || !(words >> word) ||
          !parsePositive(word, &animation.durationMs))
        throw SourceError(fileName, lineNo,
                          "\"animate\" needs a tile, milliseconds above 0 and frames");
      while (words >> word)
        animation.frames.push_back(word);
      if (animation.frames.empty())
        throw SourceError(fileName, lineNo, "\"animate " + animation.tile + "\" names no frame");
      source.animations.push_back(std::move(animation));
      continue;
    }
    TileRule rule;
    rule.pattern = head;
    while (words >> word) {
      // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". An empty value is
      // accepted, an empty key is not.
      auto eq = word.find('=');
      if (eq == std::string::npos || eq == 0)
        throw SourceError(fileName, lineNo, "expected key=value, got \"" + word + "\"");
      rule.properties.emplace_back(word.substr(0, eq), word.substr(eq + 1));
    }
    if (rule.properties.empty())
      throw SourceError(fileName, lineNo, "rule \"" + head + "\" sets no property");
    source.rules.push_back(std::move(rule));
  }
  if (source.atlas.empty()) throw SourceError(fileName, 1, "no \"atlas NAME\" line");
  return source;
}

Atlas buildTileset(const std::vector<Frame>& frames, const TilesetSource& source,
                   const std::string& name, const std::string& imageName) {
  const int size = source.tileSize;
  std::vector<Cell> cells;
  for (const Frame& f : frames) {
    // Tiles hang from their top-left corner, so a short frame (a plank) fills the top of its cell.
    const int across = (f.width + size - 1) / size;
    // Both divisions round up: a frame 40 pixels wide on a 16-pixel grid takes (40 + 15) / 16 = 3
    // cells, the last one partly empty.
    const int down = (f.height + size - 1) / size;
    for (int y = 0; y < down; ++y)
      for (int x = 0; x < across; ++x)
        cells.push_back({&f, x, y, across * down > 1});
  }
  // Fewer cells than the configured columns make a narrower image. The lower bound of 1 keeps the
  // divisions by columns defined when there are no cells.
  const int columns = std::max(1, std::min<int>(source.columns, int(cells.size())));
  const int rows = (int(cells.size()) + columns - 1) / columns;
  const int pitch = size + kSpacing;

  Atlas out;
  // Spacing lies only between tiles, hence the count less one. Ten 16-pixel cells in 8 columns
  // need 2 rows, giving 2 + 128 + 14 = 144 by 2 + 32 + 2 = 36 pixels.
  out.width = 2 * kMargin + columns * size + (columns - 1) * kSpacing;
  out.height = 2 * kMargin + rows * size + (rows - 1) * kSpacing;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, Rgba{});
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    const int left = kMargin + int(i % columns) * pitch;
    const int top = kMargin + int(i / columns) * pitch;
    // The tile plus a one-pixel ring repeating its edge.
    for (int y = -1; y <= size; ++y) {
      for (int x = -1; x <= size; ++x) {
        // Clamping makes the ring repeat the tile's border: x = -1 reads column 0 and x = 16 reads
        // column 15 of a 16-pixel tile. The cell offset then selects the right part of a larger
        // frame.
        const int sx = c.cellX * size + std::clamp(x, 0, size - 1);
        const int sy = c.cellY * size + std::clamp(y, 0, size - 1);
        const int dx = left + x;
        const int dy = top + y;
        if (dx < 0 || dy < 0 || dx >= out.width || dy >= out.height) continue;
        // Skipping leaves the cleared pixel in place. Without this test, a partly filled cell
        // would read from the next row of the frame or past its end.
        if (sx >= c.frame->width || sy >= c.frame->height) continue;  // transparent
        out.pixels[static_cast<std::size_t>(dy) * out.width + dx] =
            c.frame->pixels[static_cast<std::size_t>(sy) * c.frame->width + sx];
      }
    }
  }

  // Each animated tile's frames as cell ids; the tile's own picture comes first.
  auto singleCell = [&](const std::string& frame, const TileAnimationRule& a) {
    // A linear search by name gives the cell index, which is also the tile id. Frames of several
    // cells are refused because an animation step names a single tile.
    for (std::size_t i = 0; i < cells.size(); ++i)
      if (cells[i].frame->name == frame) {
        if (cells[i].multi)
          throw SourceError(source.fileName, a.line,
                            "animation frame \"" + frame + "\" is bigger than one tile");
        return int(i);
      }
    throw SourceError(source.fileName, a.line,
                      "animation of \"" + a.tile + "\": the art has no frame \"" + frame + "\"");
  };
  std::vector<std::vector<int>> animationOf(cells.size());
  std::vector<int> durationOf(cells.size(), 0);
  for (const TileAnimationRule& a : source.animations) {
    const int tile = singleCell(a.tile, a);
    // Assigning starts the list afresh, so a later "animate" line for the same tile replaces the
    // earlier one. With lava_top in cell 4 and its two frames in cells 5 and 6, the list is 4, 5,
    // 6.
    animationOf[std::size_t(tile)] = {tile};
    for (const std::string& frame : a.frames)
      animationOf[std::size_t(tile)].push_back(singleCell(frame, a));
    durationOf[std::size_t(tile)] = a.durationMs;
  }

  std::ostringstream json;
  json << "{\n \"type\": \"tileset\",\n \"version\": \"1.10\",\n \"tiledversion\": \"1.10.2\",\n"
       << " \"name\": " << quoted(name) << ",\n \"image\": " << quoted(imageName)
       << ",\n \"imagewidth\": " << out.width << ",\n \"imageheight\": " << out.height
       << ",\n \"tilewidth\": " << size << ",\n \"tileheight\": " << size
       << ",\n \"margin\": " << kMargin << ",\n \"spacing\": " << kSpacing
       << ",\n \"columns\": " << columns << ",\n \"tilecount\": " << cells.size()
       << ",\n \"tiles\": [";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    // A vector keeps properties in the order they first appear, and an override changes the value
    // without moving the key. After "ground_* collider=box" and then "ground_top collider=none",
    // ground_top has the single value "none".
    std::vector<std::pair<std::string, std::string>> props;
    for (const TileRule& rule : source.rules) {
      if (!rule.Matches(c.frame->name)) continue;
      for (const auto& [key, value] : rule.properties) {
        auto same =
            std::find_if(props.begin(), props.end(), [&](const auto& p) { return p.first == key; });
        if (same != props.end())
          same->second = value;
        else
          props.emplace_back(key, value);
      }
    }
    json << (i ? ",\n  " : "\n  ") << "{\"id\": " << i << ", \"type\": " << quoted(c.frame->name);
    if (!props.empty() || c.multi) {
      json << ", \"properties\": [";
      bool first = true;
      for (const auto& [key, value] : props) {
        json << (first ? "" : ", ") << "{\"name\": " << quoted(key)
             << ", \"type\": \"string\", \"value\": " << quoted(value) << "}";
        first = false;
      }
      // The cell's place within its frame, counted from 0, tells apart the cells that share one
      // frame name. These come after the rule properties, so first decides whether a comma is
      // needed.
      if (c.multi) {
        json << (first ? "" : ", ")
             << "{\"name\": \"cellX\", \"type\": \"int\", \"value\": " << c.cellX
             << "}, {\"name\": \"cellY\", \"type\": \"int\", \"value\": " << c.cellY << "}";
      }
      json << "]";
    }
    // Every step gets the tile's one duration. Tiles without an animation have an empty list and
    // omit the key.
    if (!animationOf[i].empty()) {
      json << ", \"animation\": [";
      for (std::size_t f = 0; f < animationOf[i].size(); ++f)
        json << (f ? ", " : "") << "{\"tileid\": " << animationOf[i][f]
             << ", \"duration\": " << durationOf[i] << "}";
      json << "]";
    }
    json << "}";
  }
  json << "\n ]\n}\n";
  out.index = json.str();
  return out;
}

}  // namespace pixelart
