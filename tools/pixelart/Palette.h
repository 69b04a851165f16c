#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pixelart {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// Maps one printable character to a colour. '.' is always transparent and cannot be redefined.
class Palette {
 public:
  Palette();

  // Reads "c RRGGBB" or "c RRGGBBAA" lines ('#' starts a comment line). Later files may
  // override colours of earlier ones, so an atlas can refine the shared palette.
  // Throws SourceError naming the file and line.
  void parse(const std::string& text, const std::string& fileName);
  void load(const std::string& path);

  bool has(char c) const { return defined_[index(c)]; }
  Rgba colour(char c) const { return colours_[index(c)]; }

 private:
  static std::size_t index(char c) { return static_cast<unsigned char>(c); }

  std::array<Rgba, 256> colours_{};
  std::array<bool, 256> defined_{};
};

}  // namespace pixelart
