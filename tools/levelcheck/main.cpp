// levelcheck: reports, one line per fault, what a level map lacks to be played through.
//   levelcheck [--templates DIR] [--no-density] [--challenges] LEVEL.tmj...
// Exit status: 0 when every level passes, 1 when any has a fault, 2 for bad usage or a file that
// cannot be read.
#include <algorithm>
#include <filesystem>
#include <optional>

#include <cstdio>
#include <string>
#include <vector>
#include "engine/platform/Files.h"

#include "engine/data/TiledMap.h"
#include "levelcheck/LevelCheck.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: levelcheck [--templates DIR] [--no-density] [--challenges] LEVEL.tmj...\n"
               "Checks each level and prints one line per fault; --templates defaults to the\n"
               "project's assets/templates, whose fruit and milk make the vitality budget.\n"
               "--no-density measures the challenges on the walk without holding the level\n"
               "to the standard (no empty screen, two challenges a screen, enemies every\n"
               "second screen, 120 to 180 units); --challenges lists each challenge by x.\n");
  return 2;
}

}  // namespace

// Tilesets are made by the build: a file the source assets lack is read from the built assets,
// as the game does.
eng::TiledFileReader BuiltAssetsReader() {
  return [](const std::string& path) -> std::optional<std::string> {
    if (auto text = eng::ReadFileText(path)) return text;
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string normal = fs::absolute(path, ec).lexically_normal().generic_string();
    std::string source =
        fs::absolute(TIDELARK_SOURCE_ASSETS, ec).lexically_normal().generic_string() + "/";
    if (normal.compare(0, source.size(), source) != 0) return std::nullopt;
    return eng::ReadFileText(std::string(TIDELARK_BUILT_ASSETS) + "/" +
                             normal.substr(source.size()));
  };
}

int main(int argc, char** argv) {
  std::string templates = TIDELARK_LEVELCHECK_TEMPLATES;
  std::vector<std::string> levels;
  bool density = true;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--templates" && hasValue) {
      templates = argv[++i];
    } else if (arg == "--no-density") {
      density = false;
    } else if (arg == "--challenges") {
      list = true;
    } else if (arg.rfind("--", 0) == 0 || arg == "-h") {
      return usage();
    } else {
      levels.push_back(arg);
    }
  }
  if (levels.empty()) return usage();

  std::string error;
  auto food = levelcheck::FoodFromTemplates(templates, &error);
  if (!food) {
    std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
    return 2;
  }
  levelcheck::Options options;
  options.food = *food;
  options.templateDir = templates;

  int status = 0;
  for (const std::string& path : levels) {
    auto map = eng::LoadTiledMap(path, &error, BuiltAssetsReader());
    if (!map) {
      std::printf("%s\n", error.c_str());
      status = 2;
      continue;
    }
    levelcheck::DensityRules rules;
    // The first level teaches the ground before any enemy comes.
    rules.enemies = std::filesystem::path(path).stem() != "1-1";
    options.density = rules;
    levelcheck::Report report = levelcheck::CheckLevel(*map, options);
    if (!density) {
      // Measured and shown, not held to the standard.
      report.faults.erase(std::remove_if(report.faults.begin(), report.faults.end(),
                                         [](const std::string& f) {
                                           return f.rfind("density: ", 0) == 0 ||
                                                  f.rfind("length: ", 0) == 0;
                                         }),
                          report.faults.end());
    }
    for (const std::string& fault : report.faults)
      std::printf("%s: %s\n", path.c_str(), fault.c_str());
    if (report.budget)
      std::printf("%s: %s\n", path.c_str(), levelcheck::DescribeBudget(*report.budget).c_str());
    if (report.density && list)
      for (const levelcheck::Challenge& c : report.density->challenges)
        std::printf("%s: challenge at x %.2f to %.2f: %s%s\n", path.c_str(), c.minX, c.maxX,
                    c.what.c_str(), c.enemy ? " (enemy)" : "");
    if (report.density)
      std::printf("%s: %s\n", path.c_str(), levelcheck::DescribeDensity(*report.density).c_str());
    std::printf("%s: %s\n", path.c_str(),
                report.Ok() ? "ok" : (std::to_string(report.faults.size()) + " fault(s)").c_str());
    if (!report.Ok() && status == 0) status = 1;
  }
  return status;
}
