// Drawing cost of a level frame with SDL's software renderer, in a window of the canvas's size
// (854×480) and of the default size (1708×960, the canvas at 2×): level 1-1 after the start, its 13
// backdrop image layers, tiles, sprites and HUD, drawn into the canvas and shown in the window.
// Runs on SDL's offscreen video driver, so no display is needed; the figure is what a machine
// without a GPU pays per presented frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchLevel.h"
#include "engine/Runtime.h"
#include "engine/render/SdlRenderDevice.h"
#include "game/core/RunState.h"

namespace {

void BM_DrawLevel1_1Software(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  eng::Runtime runtime;
  eng::RuntimeOptions options;
  // A screenshot file makes a headless run open SDL's software renderer offscreen.
  options.screenshotFile = (std::filesystem::temp_directory_path() / "tidelark-draw.png").string();
  options.dataDir = (std::filesystem::temp_directory_path() / "tidelark-bench-draw").string();
  if (!bench::StartLevel(state, runtime, options, "1-1")) return;
  if (auto* sdl = dynamic_cast<eng::SdlRenderDevice*>(&eng::RenderSystem::Current()->device()))
    sdl->SetWindowSize({int(state.range(0)), int(state.range(1))});
  for (int i = 0; i < 180; ++i)
    runtime.Step();
  for (auto _ : state) {
    game::Run().vitalityCount = 11;
    runtime.Draw();
  }
  state.counters["draws"] = double(eng::RenderSystem::Current()->device().Stats().sprites);
}
BENCHMARK(BM_DrawLevel1_1Software)
    ->Args({eng::kCanvasWidth, eng::kCanvasHeight})
    ->Args({2 * eng::kCanvasWidth, 2 * eng::kCanvasHeight})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
