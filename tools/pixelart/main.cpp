// pixelart: compiles palette and sprite text sources into one PNG atlas with a JSON index.
//   pixelart --out DIR --name ATLAS --palette FILE [--palette FILE ...] SPRITE_FILE...
//   pixelart --tileset SOURCE --out DIR --name NAME --palette FILE ... SPRITE_FILE...
// The second form lays the frames out on a fixed grid for Tiled: DIR/NAME.png and DIR/NAME.tsj.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "pixelart/Atlas.h"
#include "pixelart/Palette.h"
#include "pixelart/SpriteSource.h"
#include "pixelart/TextFile.h"
#include "pixelart/Tileset.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: pixelart --out DIR --name ATLAS --palette FILE [--palette FILE ...] "
               "SPRITE_FILE...\n"
               "       pixelart --tileset SOURCE --out DIR --name NAME --palette FILE ... "
               "SPRITE_FILE...\n"
               "Writes DIR/ATLAS.png and DIR/ATLAS.json (with --tileset: a grid DIR/NAME.png and "
               "DIR/NAME.tsj for Tiled). Later palettes override earlier ones.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir, name, tilesetSource;
  std::vector<std::string> palettes, sprites;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) {
      outDir = argv[++i];
    } else if (arg == "--name" && hasValue) {
      name = argv[++i];
    } else if (arg == "--tileset" && hasValue) {
      tilesetSource = argv[++i];
    } else if (arg == "--palette" && hasValue) {
      palettes.push_back(argv[++i]);
    } else if (arg == "--help" || arg == "-h" || arg.rfind("--", 0) == 0) {
      return usage();
    } else {
      sprites.push_back(arg);
    }
  }
  if (outDir.empty() || name.empty() || palettes.empty() || sprites.empty()) return usage();

  try {
    pixelart::Palette palette;
    for (const auto& p : palettes)
      palette.load(p);
    const auto frames = pixelart::loadSprites(sprites, palette);
    std::filesystem::create_directories(outDir);
    if (!tilesetSource.empty()) {
      const auto source =
          pixelart::parseTilesetSource(pixelart::readTextFile(tilesetSource), tilesetSource);
      const auto tiles = pixelart::buildTileset(frames, source, name, name + ".png");
      pixelart::saveAtlas(tiles, outDir + "/" + name + ".png", outDir + "/" + name + ".tsj");
      return 0;
    }
    const auto atlas = pixelart::buildAtlas(frames, name + ".png");
    pixelart::saveAtlas(atlas, outDir + "/" + name + ".png", outDir + "/" + name + ".json");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pixelart: %s\n", e.what());
    return 1;
  }
  return 0;
}
