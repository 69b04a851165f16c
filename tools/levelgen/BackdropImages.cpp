// backdrops: writes each frame of sprite sources as a standalone PNG, pixel for pixel.
//   backdrops --out DIR --prefix NAME_ --palette FILE [--palette FILE ...] SPRITE_FILE...
// Tiled image layers (the levels' parallax backgrounds) repeat a whole image; an atlas frame
// with its packing margin would leave a seam between copies, so each frame gets its own file:
// DIR/<prefix><frame>.png, and DIR/<prefix><frame>.json with its size.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "pixelart/Atlas.h"
#include "pixelart/Palette.h"
#include "pixelart/SpriteSource.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: backdrops --out DIR [--prefix TEXT] --palette FILE [--palette FILE ...] "
               "SPRITE_FILE...\n"
               "Writes DIR/<prefix><frame>.png (and a .json with its size) for every frame.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir, prefix;
  std::vector<std::string> palettes, sprites;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) {
      outDir = argv[++i];
    } else if (arg == "--prefix" && hasValue) {
      prefix = argv[++i];
    } else if (arg == "--palette" && hasValue) {
      palettes.push_back(argv[++i]);
    } else if (arg.rfind("--", 0) == 0) {
      return usage();
    } else {
      sprites.push_back(arg);
    }
  }
  if (outDir.empty() || palettes.empty() || sprites.empty()) return usage();
  try {
    pixelart::Palette palette;
    for (const auto& p : palettes)
      palette.load(p);
    std::filesystem::create_directories(outDir);
    for (const pixelart::Frame& f : pixelart::loadSprites(sprites, palette)) {
      pixelart::Atlas image;
      image.width = f.width;
      image.height = f.height;
      image.pixels = f.pixels;
      const std::string name = prefix + f.name;
      image.index = "{\"image\": \"" + name +
                    ".png\", \"size\": {\"w\": " + std::to_string(f.width) +
                    ", \"h\": " + std::to_string(f.height) + "}}\n";
      pixelart::saveAtlas(image, outDir + "/" + name + ".png", outDir + "/" + name + ".json");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "backdrops: %s\n", e.what());
    return 1;
  }
  return 0;
}
