/*
 * Reads sprite text into frames of coloured pixels. parseSprites goes line by line and collects
 * the current frame in a FrameBuilder; finish checks the grid, looks up its colours and hands the
 * frame over. A frame ends at a blank line, at the next "frame" line or at the end of the text.
 * loadSprites does this for several files and then checks that names are unique across all of
 * them.
 */
#include "pixelart/SpriteSource.h"

#include <map>
#include <sstream>

#include "pixelart/SourceError.h"
#include "pixelart/TextFile.h"

namespace pixelart {

namespace {

bool validName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The frame being read. Rows stay as text until finish, because the width, the pivot limits and
// the colours are checked on the complete grid; rowLines holds the source line of each row, index
// for index, for error messages.
struct FrameBuilder {
  Frame frame;
  bool open = false;
  bool pivotSet = false;
  std::vector<std::string> rows;
  std::vector<int> rowLines;
};

void finish(FrameBuilder& b, const std::string& fileName, const Palette& palette,
            std::vector<Frame>& out) {
  // Callers need not check for an open frame, so several blank lines in a row do no harm.
  if (!b.open) return;
  Frame& f = b.frame;
  if (b.rows.empty()) throw SourceError(fileName, f.line, "frame '" + f.name + "' has no rows");
  // The first row sets the width, and every other row must match it.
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
  // The default pivot is the middle of the bottom edge: a 15x10 frame gets 7, 10. A given pivot
  // may equal the width or height, since it can lie on the far edge.
  if (!b.pivotSet) {
    f.pivotX = f.width / 2;
    f.pivotY = f.height;
  } else if (f.pivotX < 0 || f.pivotX > f.width || f.pivotY < 0 || f.pivotY > f.height) {
    throw SourceError(fileName, f.line,
                      "pivot of frame '" + f.name + "' lies outside its " +
                          std::to_string(f.width) + "x" + std::to_string(f.height) + " grid");
  }
  out.push_back(std::move(f));
  // Resets everything, including pivotSet and the rows, so nothing carries over into the next
  // frame.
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
    // A pivot line counts only between the frame line and the first row. After that, "pivot 3 4"
    // is treated as a grid row and refused for its blanks.
    if (keyword == "pivot" && b.open && b.rows.empty()) {
      std::string extra;
      if (!(words >> b.frame.pivotX >> b.frame.pivotY) || (words >> extra)) {
        throw SourceError(fileName, lineNo, "expected 'pivot X Y' with whole pixel numbers");
      }
      b.pivotSet = true;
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
    // Comment lines are recognised only outside a frame; inside one, this point is not reached and
    // the line is taken as a grid row.
    if (line[0] == '#') continue;
    throw SourceError(fileName, lineNo, "expected 'frame NAME', got '" + line + "'");
  }
  // The text may end without a blank line, so the last frame still has to be closed here.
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
  // The map holds pointers into all, so it is filled only once the vector has stopped growing; a
  // later push_back could move the frames and leave the pointers dangling.
  for (const auto& f : all) {
    // emplace keeps the existing entry when the name is taken, so the iterator leads to the first
    // definition for the message. Unique names matter because buildAtlas uses them as JSON keys.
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
