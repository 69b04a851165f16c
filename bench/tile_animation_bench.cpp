// Drawing cost of a frame where animated tiles show: level 6-1 at its start, with the first lava
// pit in view (its glow, surface and fill cycle through their frames on the game clock), drawn
// with SDL's software renderer into the 854×480 canvas on SDL's offscreen driver. Compare with
// BM_DrawLevel1_1Software: picking each animation's frame once a draw should cost nothing visible.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchLevel.h"
#include "engine/Runtime.h"
#include "engine/core/Time.h"
#include "game/core/RunState.h"

namespace {

void BM_DrawAnimatedTilesSoftware(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  eng::Runtime runtime;
  eng::RuntimeOptions options;
  // A screenshot file makes a headless run open SDL's software renderer offscreen.
  options.screenshotFile = (std::filesystem::temp_directory_path() / "tidelark-lava.png").string();
  options.dataDir = (std::filesystem::temp_directory_path() / "tidelark-bench-lava").string();
  if (!bench::StartLevel(state, runtime, options, "6-1")) return;
  for (int i = 0; i < 120; ++i)
    runtime.Step();
  for (auto _ : state) {
    game::Run().vitalityCount = 11;
    // Each draw a little later on the game clock, so the lava's frames change as in play.
    eng::Time::BeginFrame();
    runtime.Draw();
  }
  state.counters["draws"] = double(eng::RenderSystem::Current()->device().Stats().sprites);
}
BENCHMARK(BM_DrawAnimatedTilesSoftware)->Unit(benchmark::kMicrosecond);

}  // namespace
