/*
 * Turns parsed frames into one sheet with a JSON index, and writes both to disk. buildAtlas works
 * purely in memory: it packs the frame sizes, copies each frame's pixels to its rectangle and
 * describes that rectangle in the index. Frames and packed rectangles are matched by position, so
 * their order must not change between the two steps. saveAtlas then copies the pixels into an SDL
 * surface for the PNG encoder and stores the index text as it stands.
 */
#include "pixelart/Atlas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace pixelart {

namespace {

// The index is written by hand: its shape is fixed and frame names are plain identifiers, and
// keeping a JSON library out of the tool keeps the asset build fast from clean.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Six significant digits, enough for a pivot fraction: 1/3 is written as 0.333333.
std::string number(double v) {
  std::ostringstream out;
  out << std::setprecision(6) << v;
  return out.str();
}

// "walk_0", "walk_1" ... form the animation "walk", ordered by number.
std::string animations(const std::vector<Frame>& frames) {
  // The inner map is keyed by the number, not the text, so "walk_10" comes after "walk_2". Groups
  // come out sorted by name, whatever order the frames have.
  std::map<std::string, std::map<int, std::string>> groups;
  for (const Frame& f : frames) {
    const auto underscore = f.name.rfind('_');
    // Names with no underscore, or with nothing after the last one, belong to no animation but
    // still get their entry under "frames".
    if (underscore == std::string::npos || underscore + 1 == f.name.size()) continue;
    const std::string digits = f.name.substr(underscore + 1);
    // At most four digits, so std::stoi cannot overflow. "walk_12345" and "walk_left" are both
    // left out.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 4) continue;
    // Numbers that are equal share a slot: with "walk_1" and "walk_01" the later frame replaces
    // the earlier.
    groups[f.name.substr(0, underscore)][std::stoi(digits)] = f.name;
  }
  std::string out = "{";
  for (const auto& [name, members] : groups) {
    // The opening brace alone gives size 1, so anything longer means a group is already there and
    // a comma is due.
    out += (out.size() > 1 ? ",\n   " : "\n   ") + quoted(name) + ": [";
    bool first = true;
    for (const auto& [n, frame] : members) {
      out += (first ? "" : ", ") + quoted(frame);
      first = false;
    }
    out += "]";
  }
  return out + (groups.empty() ? "}" : "\n  }");
}

// The temporary name is the final path plus ".tmp", so both lie in the same folder and the rename
// need not cross file systems. An existing file at the path is replaced.
void commit(const std::string& tmp, const std::string& path) {
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) throw std::runtime_error(path + ": cannot write (" + ec.message() + ")");
}

}  // namespace

Atlas buildAtlas(const std::vector<Frame>& frames, const std::string& imageName, int ppu) {
  std::vector<Size> sizes;
  sizes.reserve(frames.size());
  for (const Frame& f : frames)
    sizes.push_back({f.width, f.height});
  const Packing packing = packRects(sizes, 1);

  Atlas atlas;
  atlas.width = packing.width;
  atlas.height = packing.height;
  // Starts fully transparent, so the padding and unused shelf space stay clear.
  atlas.pixels.assign(static_cast<std::size_t>(atlas.width) * atlas.height, Rgba{});
  std::ostringstream json;
  json << "{\n \"frames\": {";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    const Rect& r = packing.rects[i];
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        atlas.pixels[static_cast<std::size_t>(r.y + y) * atlas.width + (r.x + x)] =
            f.pixels[static_cast<std::size_t>(y) * f.width + x];
      }
    }
    // Frames are neither rotated nor trimmed, so the source size repeats the packed size. A 16x24
    // frame with its pivot at 8, 24 gets the fractions 0.5 and 1. The divisions need a width and
    // height above zero, which parseSprites ensures by refusing frames without rows.
    json << (i ? ",\n  " : "\n  ") << quoted(f.name) << ": {\"frame\": {\"x\": " << r.x
         << ", \"y\": " << r.y << ", \"w\": " << r.w << ", \"h\": " << r.h
         << "}, \"rotated\": false, \"trimmed\": false, \"spriteSourceSize\": {\"x\": 0, "
            "\"y\": 0, \"w\": "
         << r.w << ", \"h\": " << r.h << "}, \"sourceSize\": {\"w\": " << r.w << ", \"h\": " << r.h
         << "}, \"pivot\": {\"x\": " << number(static_cast<double>(f.pivotX) / f.width)
         << ", \"y\": " << number(static_cast<double>(f.pivotY) / f.height)
         << "}, \"pivotPixels\": {\"x\": " << f.pivotX << ", \"y\": " << f.pivotY << "}}";
  }
  json << "\n },\n \"meta\": {\n  \"app\": \"tidelark pixelart\",\n  \"image\": "
       << quoted(imageName) << ",\n  \"format\": \"RGBA8888\",\n  \"size\": {\"w\": " << atlas.width
       << ", \"h\": " << atlas.height << "},\n  \"scale\": \"1\",\n  \"ppu\": " << ppu
       << ",\n  \"animations\": " << animations(frames) << "\n }\n}\n";
  atlas.index = json.str();
  return atlas;
}

void saveAtlas(const Atlas& atlas, const std::string& pngPath, const std::string& jsonPath) {
  // RGBA32 names the byte order r, g, b, a on any machine, which matches the member order of Rgba
  // and lets whole rows be copied. The unique_ptr frees the surface when a later step throws.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormat(0, atlas.width, atlas.height, 32, SDL_PIXELFORMAT_RGBA32),
      SDL_FreeSurface);
  if (!surface) throw std::runtime_error(pngPath + ": cannot make image: " + SDL_GetError());
  for (int y = 0; y < atlas.height; ++y) {
    // Rows are copied one at a time because the surface's pitch may exceed width * 4 bytes.
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    std::memcpy(row, &atlas.pixels[static_cast<std::size_t>(y) * atlas.width],
                static_cast<std::size_t>(atlas.width) * sizeof(Rgba));
  }
  const std::string pngTmp = pngPath + ".tmp";
  if (IMG_SavePNG(surface.get(), pngTmp.c_str()) != 0) {
    throw std::runtime_error(pngPath + ": cannot write PNG: " + IMG_GetError());
  }
  commit(pngTmp, pngPath);

  const std::string jsonTmp = jsonPath + ".tmp";
  {
    std::ofstream out(jsonTmp, std::ios::binary | std::ios::trunc);
    out << atlas.index;
    // Without the flush, a failed write could still sit in the buffer when the stream is checked.
    // The enclosing block closes the file before commit renames it.
    out.flush();
    if (!out) throw std::runtime_error(jsonPath + ": cannot write");
  }
  commit(jsonTmp, jsonPath);
}

}  // namespace pixelart
