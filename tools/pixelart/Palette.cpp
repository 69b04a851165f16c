/*
 * Parses palette text into two tables indexed by character, one for colours and one for whether a
 * character is defined. Each entry is stored only after its whole line has passed the checks, so a
 * bad line changes nothing, though the lines before it stay in effect.
 */
#include "pixelart/Palette.h"

#include <sstream>

#include "pixelart/SourceError.h"
#include "pixelart/TextFile.h"

namespace pixelart {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parseHex(const std::string& hex, Rgba& out) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Alpha starts at 255, so six digits give an opaque colour: "ff8000" becomes 255, 128, 0, 255.
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexDigit(hex[i]);
    const int lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  out = {bytes[0], bytes[1], bytes[2], bytes[3]};
  return true;
}

}  // namespace

Palette::Palette() {
  // Only the flag is needed, as the zeroed colour table already makes '.' transparent.
  defined_[index('.')] = true;
}

void Palette::parse(const std::string& text, const std::string& fileName) {
  const auto lines = splitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string line = trim(lines[i]);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string key, hex, extra;
    in >> key >> hex >> extra;
    if (key.size() != 1) {
      throw SourceError(fileName, lineNo, "palette key must be one character, got '" + key + "'");
    }
    const char c = key[0];
    if (c == '.') throw SourceError(fileName, lineNo, "'.' is always transparent");
    // The range leaves out blanks, control characters and bytes beyond ASCII. '#' passes here but
    // cannot be a key, since a line starting with it is skipped above.
    if (c < '!' || c > '~') throw SourceError(fileName, lineNo, "palette key must be printable");
    Rgba colour;
    if (!parseHex(hex, colour)) {
      throw SourceError(fileName, lineNo, "colour must be RRGGBB or RRGGBBAA, got '" + hex + "'");
    }
    // A trailing note is allowed if it starts with '#', as in "a ff8000 # sand".
    if (!extra.empty() && extra[0] != '#') {
      throw SourceError(fileName, lineNo, "unexpected text after colour: '" + extra + "'");
    }
    colours_[index(c)] = colour;
    defined_[index(c)] = true;
  }
}

void Palette::load(const std::string& path) {
  parse(readTextFile(path), path);
}

}  // namespace pixelart
