// Headless speed: plays the committed replay of a whole stage level (tests/data/levels/<level>.txt,
// the playthrough the tests run) from the level's start to the replay's end, as
// `tidelark --headless --level ... --input ...` does. Reports microseconds per game frame and how
// many times faster than real time (60 frames a second) that is. Start-up and the level load are
// not timed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/input/InputReplay.h"
#include "game/core/RunState.h"
#include "game/flow/SaveData.h"

namespace {

void PlayReplay(benchmark::State& state, const std::string& level, const std::string& next) {
  const std::string source = TIDELARK_SOURCE_ASSETS;
  const std::string replayPath = source + "/../tests/data/levels/" + level + ".txt";
  eng::InputReplay replay;
  std::string error;
  if (!replay.LoadFile(replayPath, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  app::RegisterAllComponents();
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto runtime = std::make_unique<eng::Runtime>();
      runtime->builder().SetMapLoader(eng::BuildTiledLevel);
      eng::RuntimeOptions options;
      options.headless = true;
      options.levelFile = source + "/levels/" + level + ".tmj";
      options.inputFile = replayPath;
      options.dataDir = (std::filesystem::temp_directory_path() / "tidelark-bench-replay").string();
      // A fresh launch: no save, no run state left from the last iteration.
      std::filesystem::remove_all(options.dataDir);
      game::SaveData::ResetForTests();
      game::ResetRunState();
      if (!runtime->Init(options, &error) || !runtime->world().LoadSceneNow(level, &error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      state.ResumeTiming();
      while (runtime->frame() <= replay.EndFrame())
        runtime->Step();
      frames += runtime->frame();
      // The replay clears the level and reaches the next one; anything else is not the run the
      // figure is about.
      if (runtime->world().sceneName() != next) {
        state.SkipWithError(("the replay ended in " + runtime->world().sceneName()).c_str());
        return;
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}

void BM_ReplayLevel1_3(benchmark::State& state) {
  PlayReplay(state, "1-3", "1-2");
}
BENCHMARK(BM_ReplayLevel1_3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
