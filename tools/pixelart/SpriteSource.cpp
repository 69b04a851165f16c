/*
 * Parses the text format for sprites into Frames of resolved colours. parseSprites walks the lines
 * and gathers one frame at a time in a FrameBuilder; finish then checks the grid, turns characters
 * into colours, adds any halo and rim, and resets the builder. A blank line, a new "frame" line
 * and the end of the text all lead to finish. loadSprites joins the frames of several files and
 * checks names across the whole set, generated halo names included.
 */
#include "pixelart/SpriteSource.h"

#include <map>
#include <optional>
#include <sstream>

#include "pixelart/SourceError.h"
#include "pixelart/TextFile.h"

namespace pixelart {

namespace {

// Plain ASCII ranges keep the result independent of the locale. An empty name fails, which also
// catches a "frame" line without a name.
bool validName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Everything collected for the frame being read. Size and pixels stay unset until finish, since
// the grid's height is known only once its last row is in.
struct FrameBuilder {
  Frame frame;
  bool open = false;
  bool pivotSet = false;
  // "rim C": the frame grows a pixel each way and every clear pixel touching the figure side on
  // takes colour C, so a dark outline still reads on a dark backdrop.
  std::optional<Rgba> rim;
  // "halo C": a second frame NAME_halo, the same size as a rimmed one, holding only that ring.
  std::optional<Rgba> halo;
  std::vector<std::string> rows;
  // Runs parallel to rows: rowLines[r] is the source line of rows[r], so an error in the grid can
  // point at the exact row.
  std::vector<int> rowLines;
};

// The frame one pixel larger on every side, the figure where it was and the pivot with it.
Frame grown(const Frame& f) {
  // Copying first carries over the name, file and line. A 16x16 frame with its pivot at (8, 16)
  // becomes 18x18 with the pivot at (9, 17), so the figure stays in place relative to its pivot.
  Frame g = f;
  g.width = f.width + 2;
  g.height = f.height + 2;
  g.pivotX = f.pivotX + 1;
  g.pivotY = f.pivotY + 1;
  g.pixels.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), Rgba{});
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      g.pixels[static_cast<std::size_t>((y + 1) * g.width + x + 1)] =
          f.pixels[static_cast<std::size_t>(y * f.width + x)];
  return g;
}

// The clear pixels of `f` that share an edge with a pixel of the figure (alpha at least half).
std::vector<bool> ring(const Frame& f) {
  // Positions outside the frame count as clear. Callers grow the frame first, because a figure
  // touching the border would otherwise have no pixels there for its ring.
  auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < f.width && y < f.height &&
           f.pixels[static_cast<std::size_t>(y * f.width + x)].a >= 128;
  };
  // The result is kept apart from the pixels, so colouring the ring later cannot make it spread.
  // Diagonal contact does not count, and pixels with alpha 1 to 127 neither join the ring nor
  // cause one.
  std::vector<bool> out(f.pixels.size(), false);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (f.pixels[static_cast<std::size_t>(y * f.width + x)].a == 0 &&
          (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
        out[static_cast<std::size_t>(y * f.width + x)] = true;
  return out;
}

// Does nothing when no frame is open, so callers may use it after any number of blank lines.
void finish(FrameBuilder& b, const std::string& fileName, const Palette& palette,
            std::vector<Frame>& out) {
  if (!b.open) return;
  Frame& f = b.frame;
  if (b.rows.empty()) throw SourceError(fileName, f.line, "frame '" + f.name + "' has no rows");
  // The first row sets the width that the others must match. It is at least 1, because empty lines
  // never become rows.
  f.width = static_cast<int>(b.rows[0].size());
  f.height = static_cast<int>(b.rows.size());
  f.pixels.reserve(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
  for (std::size_t r = 0; r < b.rows.size(); ++r) {
    const std::string& row = b.rows[r];
    if (static_cast<int>(row.size()) != f.width) {
      throw SourceError(fileName, b.rowLines[r],
                        "ragged row in frame '" + f.name + "': " + std::to_string(row.size()) +
                            " characters, the first row has " + std::to_string(f.width));
    }
    for (std::size_t col = 0; col < row.size(); ++col) {
      if (!palette.has(row[col])) {
        throw SourceError(fileName, b.rowLines[r],
                          "unknown palette character '" + std::string(1, row[col]) +
                              "' at column " + std::to_string(col + 1) + " in frame '" + f.name +
                              "'");
      }
      f.pixels.push_back(palette.colour(row[col]));
    }
  }
  // Integer division rounds the middle down: a width of 5 gives pivotX 2. A given pivot may equal
  // the width or height, as it can sit on the far edge.
  if (!b.pivotSet) {
    f.pivotX = f.width / 2;
    f.pivotY = f.height;
  } else if (f.pivotX < 0 || f.pivotX > f.width || f.pivotY < 0 || f.pivotY > f.height) {
    throw SourceError(fileName, f.line,
                      "pivot of frame '" + f.name + "' lies outside its " +
                          std::to_string(f.width) + "x" + std::to_string(f.height) + " grid");
  }
  // The halo must come before the rim, because the rim step replaces f. Taken from a rimmed frame,
  // the ring would lie outside the rim and the halo would be two pixels larger each way. In the
  // output the halo precedes its frame.
  if (b.halo) {
    Frame h = grown(f);
    const std::vector<bool> edge = ring(h);
    for (std::size_t i = 0; i < h.pixels.size(); ++i)
      h.pixels[i] = edge[i] ? *b.halo : Rgba{};
    h.name = f.name + "_halo";
    out.push_back(std::move(h));
  }
  if (b.rim) {
    Frame g = grown(f);
    const std::vector<bool> edge = ring(g);
    for (std::size_t i = 0; i < g.pixels.size(); ++i)
      if (edge[i]) g.pixels[i] = *b.rim;
    f = std::move(g);
  }
  out.push_back(std::move(f));
  // A fresh builder keeps the pivot, rim and halo of this frame from leaking into the next one.
  b = FrameBuilder{};
}

}  // namespace

std::vector<Frame> parseSprites(const std::string& text, const std::string& fileName,
                                const Palette& palette) {
  std::vector<Frame> frames;
  FrameBuilder b;
  const auto lines = splitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string line = trim(lines[i]);
    // A blank line ends the frame, so one placed between "frame NAME" and its first row raises the
    // "has no rows" error.
    if (line.empty()) {
      finish(b, fileName, palette, frames);
      continue;
    }
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "frame") {
      finish(b, fileName, palette, frames);
      std::string name, extra;
      words >> name >> extra;
      if (!validName(name) || !extra.empty()) {
        throw SourceError(fileName, lineNo,
                          "expected 'frame NAME' with a name of letters, digits, '_' or '-'");
      }
      b.open = true;
      b.frame.name = name;
      b.frame.file = fileName;
      b.frame.line = lineNo;
      continue;
    }
    // Pivot, rim and halo are directives only before the first row. After that such a line is
    // taken as grid data, and its blanks make it an error; "frame" is recognised everywhere.
    if (keyword == "pivot" && b.open && b.rows.empty()) {
      std::string extra;
      // Reading integers and then looking for leftovers rejects fractions too: in "3 4.5" the 4 is
      // read and ".5" remains as an extra word.
      if (!(words >> b.frame.pivotX >> b.frame.pivotY) || (words >> extra)) {
        throw SourceError(fileName, lineNo, "expected 'pivot X Y' with whole pixel numbers");
      }
      b.pivotSet = true;
      continue;
    }
    if ((keyword == "rim" || keyword == "halo") && b.open && b.rows.empty()) {
      std::string key, extra;
      words >> key >> extra;
      // '.' is refused although the palette has it, because a transparent ring would not show.
      if (key.size() != 1 || !extra.empty() || !palette.has(key[0]) || key[0] == '.') {
        throw SourceError(fileName, lineNo,
                          "expected '" + keyword + " C' with one colour of the palette");
      }
      (keyword == "rim" ? b.rim : b.halo) = palette.colour(key[0]);
      continue;
    }
    if (b.open) {
      if (line.find_first_of(" \t") != std::string::npos) {
        throw SourceError(fileName, lineNo,
                          "blank inside a grid row of frame '" + b.frame.name +
                              "' (use '.' for transparent pixels)");
      }
      b.rows.push_back(line);
      b.rowLines.push_back(lineNo);
      continue;
    }
    // Reached only with no frame open. Inside a frame a line starting with '#' is a row, and '#'
    // is looked up like any other palette character.
    if (line[0] == '#') continue;
    throw SourceError(fileName, lineNo, "expected 'frame NAME', got '" + line + "'");
  }
  finish(b, fileName, palette, frames);
  return frames;
}

std::vector<Frame> loadSprites(const std::vector<std::string>& paths, const Palette& palette) {
  std::vector<Frame> all;
  std::map<std::string, const Frame*> seen;
  for (const auto& path : paths) {
    auto frames = parseSprites(readTextFile(path), path, palette);
    for (auto& f : frames)
      all.push_back(std::move(f));
  }
  // The map holds pointers into all, so this check waits until the vector has stopped growing; a
  // push_back could move the frames and leave the pointers dangling. emplace keeps the first
  // entry, which is how the message can name the earlier definition.
  for (const auto& f : all) {
    const auto [it, fresh] = seen.emplace(f.name, &f);
    if (!fresh) {
      throw SourceError(f.file, f.line,
                        "duplicate frame name '" + f.name + "' (first defined at " +
                            it->second->file + ":" + std::to_string(it->second->line) + ")");
    }
  }
  return all;
}

}  // namespace pixelart
