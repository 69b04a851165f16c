// levelgen: turns level layout sources (assets/levels/src/*.level) into Tiled maps.
//   levelgen --out DIR LAYOUT.level...
// Writes DIR/<level name>.tmj for each layout and prints each level's length and vitality budget.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "levelgen/LevelLayout.h"
#include "levelgen/TmjWriter.h"

namespace {

// Returns 2 so that a caller can tell a wrong command line from a failed layout, which ends with
// 1.
int usage() {
  std::fprintf(stderr,
               "usage: levelgen [--quiet] --out DIR LAYOUT.level...\n"
               "Writes DIR/NAME.tmj for each layout; a faulty layout prints file:line: fault.\n");
  return 2;
}

}  // namespace

// Reads the whole command line first, then takes the layouts one by one. The first exception ends
// the run, so maps written before it stay on disk and later layouts are not tried.
int main(int argc, char** argv) {
  std::string outDir;
  bool quiet = false;
  std::vector<std::string> layouts;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // As the last argument, --out has no value to take, falls through to the unknown option branch
    // and prints the usage.
    if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg.rfind("--", 0) == 0) {
      return usage();
    } else {
      layouts.push_back(arg);
    }
  }
  if (outDir.empty() || layouts.empty()) return usage();
  try {
    std::filesystem::create_directories(outDir);
    for (const std::string& path : layouts) {
      std::ifstream in(path, std::ios::binary);
      if (!in) throw std::runtime_error(path + ": cannot read");
      std::ostringstream text;
      text << in.rdbuf();
      // The order is fixed by the data: the parsed source names the art folder, the tile ids come
      // from that folder, and building the level needs both.
      const levelgen::LayoutSource src = levelgen::ParseLayout(text.str(), path);
      const levelgen::TileIds ids = levelgen::LoadTileIds(src.kit.artFolder);
      const levelgen::Level level = levelgen::BuildLevel(src, ids);
      const std::string out = outDir + "/" + level.name + ".tmj";
      const std::string tmj = levelgen::WriteTmj(level);
      // Unchanged maps are left alone, so the build does not redo what depends on them.
      std::ifstream old(out, std::ios::binary);
      std::ostringstream oldText;
      if (old) oldText << old.rdbuf();
      // A missing map and one with different text are both written. The comparison works only
      // because WriteTmj gives the same bytes for the same level, and both streams are binary so
      // line endings are not translated.
      if (!old || oldText.str() != tmj) {
        std::ofstream f(out, std::ios::binary | std::ios::trunc);
        f << tmj;
        if (!f) throw std::runtime_error(out + ": cannot write");
      }
      if (!quiet) {
        // The division by 1.0 is a walking speed of one unit per second, so 42 units print as 42
        // s.
        std::printf("%s: %.1f units from start to exit (%.0f s walking)", level.name.c_str(),
                    level.exitX - level.startX, (level.exitX - level.startX) / 1.0);
        for (const auto& b : level.budgets)
          std::printf("; from x %.1f lowest vitality %d", b.fromX, b.lowest);
        std::printf("\n");
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "levelgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
