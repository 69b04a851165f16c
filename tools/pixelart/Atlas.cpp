#include "pixelart/Atlas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace pixelart {

namespace {

// "walk_0", "walk_1" ... form the animation "walk", ordered by number.
void addAnimations(const std::vector<Frame>& frames, nlohmann::json& meta) {
  std::map<std::string, std::map<int, std::string>> groups;
  for (const Frame& f : frames) {
    const auto underscore = f.name.rfind('_');
    if (underscore == std::string::npos || underscore + 1 == f.name.size()) continue;
    const std::string digits = f.name.substr(underscore + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 4) continue;
    groups[f.name.substr(0, underscore)][std::stoi(digits)] = f.name;
  }
  nlohmann::json animations = nlohmann::json::object();
  for (const auto& [name, members] : groups) {
    auto& list = animations[name] = nlohmann::json::array();
    for (const auto& [number, frame] : members)
      list.push_back(frame);
  }
  meta["animations"] = animations;
}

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
  atlas.pixels.assign(static_cast<std::size_t>(atlas.width) * atlas.height, Rgba{});
  nlohmann::json framesJson = nlohmann::json::object();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    const Rect& r = packing.rects[i];
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        atlas.pixels[static_cast<std::size_t>(r.y + y) * atlas.width + (r.x + x)] =
            f.pixels[static_cast<std::size_t>(y) * f.width + x];
      }
    }
    framesJson[f.name] = {
        {"frame", {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}}},
        {"rotated", false},
        {"trimmed", false},
        {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", r.w}, {"h", r.h}}},
        {"sourceSize", {{"w", r.w}, {"h", r.h}}},
        {"pivot",
         {{"x", static_cast<double>(f.pivotX) / f.width},
          {"y", static_cast<double>(f.pivotY) / f.height}}},
        {"pivotPixels", {{"x", f.pivotX}, {"y", f.pivotY}}},
    };
  }
  atlas.index["frames"] = framesJson;
  auto& meta = atlas.index["meta"];
  meta = {{"app", "tidelark pixelart"},
          {"image", imageName},
          {"format", "RGBA8888"},
          {"size", {{"w", atlas.width}, {"h", atlas.height}}},
          {"scale", "1"},
          {"ppu", ppu}};
  addAnimations(frames, meta);
  return atlas;
}

void saveAtlas(const Atlas& atlas, const std::string& pngPath, const std::string& jsonPath) {
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormat(0, atlas.width, atlas.height, 32, SDL_PIXELFORMAT_RGBA32),
      SDL_FreeSurface);
  if (!surface) throw std::runtime_error(pngPath + ": cannot make image: " + SDL_GetError());
  for (int y = 0; y < atlas.height; ++y) {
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
    out << atlas.index.dump(1) << '\n';
    out.flush();
    if (!out) throw std::runtime_error(jsonPath + ": cannot write");
  }
  commit(jsonTmp, jsonPath);
}

}  // namespace pixelart
