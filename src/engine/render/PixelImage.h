#pragma once
// RGBA images in memory, read from and written to PNG: screenshots checked by tests and tools,
// fixture art made on the fly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<Rgba8> pixels;  // row-major, top row first

  PixelImage() = default;
  PixelImage(int w, int h, Rgba8 fill = {}) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
  Rgba8& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  const Rgba8& At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Any format SDL_image reads, as RGBA. Nothing, with a reason naming the file, on failure.
std::optional<PixelImage> LoadImage(const std::string& path, std::string* error = nullptr);
// A PNG, written through a temporary file and a rename.
bool SavePng(const std::string& path, const PixelImage& image, std::string* error = nullptr);

}  // namespace eng
