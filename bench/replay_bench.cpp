// Headless speed of every level: plays each committed replay (tests/data/levels/<level>.txt, the
// playthroughs the tests run) on its map from the level's start to the replay's end, as
// `tidelark --headless --level ... --input ...` does, from the save a player arriving there holds.
// Reports microseconds per game frame and how many times faster than real time (60 frames a
// second) that is, for the whole replay and for the level alone (its frames up to the exit or
// the boss's fall: what follows is the tally, the next level's load and whatever the replay's
// last held keys do there). Start-up and the level load are not timed.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/input/InputReplay.h"
#include "game/core/GameData.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TIDELARK_SOURCE_ASSETS;

// The thread's CPU time, as the benchmark's own rates count it; read a few times a replay only.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A new game's save naming the level, as the level before it leaves it: two spare lives.
bool WriteArrivalSave(const std::string& dataDir, const std::string& level) {
  std::smatch m;
  static const std::regex name(R"((\d+)-(\d+))");
  if (!std::regex_match(level, m, name)) return false;
  game::GameData data;
  data.stageNo = std::stoi(m[1]);
  data.levelNo = std::stoi(m[2]);
  data.lifeCount = 2;
  fs::create_directories(dataDir);
  std::ofstream out(dataDir + "/save.ovk", std::ios::binary);
  auto bytes = data.Encode();
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void PlayReplay(benchmark::State& state, const std::string& level) {
  const std::string replayPath = kSource + "/../tests/data/levels/" + level + ".txt";
  eng::InputReplay replay;
  std::string error;
  if (!replay.LoadFile(replayPath, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  app::RegisterAllComponents();
  long frames = 0;
  long levelFrames = 0;
  double levelSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto runtime = std::make_unique<eng::Runtime>();
      runtime->builder().SetMapLoader(eng::BuildTiledLevel);
      eng::RuntimeOptions options;
      options.headless = true;
      options.levelFile = kSource + "/levels/" + level + ".tmj";
      options.inputFile = replayPath;
      options.dataDir = (fs::temp_directory_path() / "tidelark-bench-replay").string();
      // A fresh launch: only the arrival save, no run state left from the last iteration.
      fs::remove_all(options.dataDir);
      game::SaveData::ResetForTests();
      game::ResetRunState();
      if (!WriteArrivalSave(options.dataDir, level) || !runtime->Init(options, &error) ||
          !runtime->world().LoadSceneNow(level, &error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      bool cleared = false;
      state.ResumeTiming();
      const double start = ThreadSeconds();
      while (runtime->frame() <= replay.EndFrame()) {
        runtime->Step();
        if (!cleared && game::Run().levelCleared) {
          cleared = true;
          levelSeconds += ThreadSeconds() - start;
          levelFrames += runtime->frame();
        }
      }
      frames += runtime->frame();
      state.PauseTiming();
      // The replay clears the level (a boss level: beats the boss); anything else is not the run
      // the figure is about.
      if (!cleared && runtime->world().sceneName() == level) {
        state.SkipWithError(("the replay did not clear " + level).c_str());
        return;
      }
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
  if (levelFrames > 0) {
    state.counters["level_frames"] =
        static_cast<double>(levelFrames) / static_cast<double>(state.iterations());
    state.counters["level_us_per_frame"] = levelSeconds * 1e6 / static_cast<double>(levelFrames);
    state.counters["level_x_real_time"] = static_cast<double>(levelFrames) / 60.0 / levelSeconds;
  }
}

// A level's load when it is built again, as after a death: the level scene, headless, loaded
// over and over in one runtime (the first load before the loop).
void BM_LoadLevelAgain(benchmark::State& state, const std::string& level) {
  app::RegisterAllComponents();
  auto runtime = std::make_unique<eng::Runtime>();
  runtime->builder().SetMapLoader(eng::BuildTiledLevel);
  eng::RuntimeOptions options;
  options.headless = true;
  options.dataDir = (fs::temp_directory_path() / "tidelark-bench-load").string();
  fs::remove_all(options.dataDir);
  game::SaveData::ResetForTests();
  game::ResetRunState();
  std::string error;
  if (!WriteArrivalSave(options.dataDir, level) || !runtime->Init(options, &error) ||
      !runtime->world().LoadSceneNow(level, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!runtime->world().LoadSceneNow(level, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
}
const bool loadRegistered = [] {
  for (const char* level : {"1-1", "2-3"})
    benchmark::RegisterBenchmark((std::string("BM_LoadLevelAgain/") + level).c_str(),
                                 [level](benchmark::State& s) { BM_LoadLevelAgain(s, level); })
        ->Unit(benchmark::kMillisecond);
  return true;
}();

// One benchmark per committed replay that has its map: BM_ReplayLevel/1-1 and so on.
const bool registered = [] {
  std::vector<std::string> levels;
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(kSource + "/../tests/data/levels", ec)) {
    if (entry.path().extension() != ".txt") continue;
    std::string level = entry.path().stem().string();
    if (fs::exists(kSource + "/levels/" + level + ".tmj")) levels.push_back(level);
  }
  std::sort(levels.begin(), levels.end());
  for (const auto& level : levels)
    benchmark::RegisterBenchmark(("BM_ReplayLevel/" + level).c_str(),
                                 [level](benchmark::State& s) { PlayReplay(s, level); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  return true;
}();

}  // namespace
