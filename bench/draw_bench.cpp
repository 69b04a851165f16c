// Drawing cost of a level frame with SDL's software renderer, at the window's default size (the
// canvas at 2×): level 1-1 after the start, its 13 backdrop image layers, tiles, sprites and HUD,
// drawn into the canvas and shown in the window. Runs on SDL's offscreen video driver, so no
// display is needed; the figure is what a machine without a GPU pays per presented frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/data/TiledLevelLoader.h"
#include "game/core/PlayerController.h"
#include "game/core/RunState.h"
#include "game/flow/SaveData.h"

namespace {

void BM_DrawLevel1_1Software(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  app::RegisterAllComponents();
  game::SaveData::ResetForTests();
  game::ResetRunState();
  eng::Runtime runtime;
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  eng::RuntimeOptions options;
  options.headless = true;
  // A screenshot file makes a headless run open SDL's software renderer offscreen.
  options.screenshotFile = (std::filesystem::temp_directory_path() / "tidelark-draw.png").string();
  options.dataDir = (std::filesystem::temp_directory_path() / "tidelark-bench-draw").string();
  std::string error;
  if (!runtime.Init(options, &error) || !runtime.world().LoadSceneNow("1-1", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 180; ++i)
    runtime.Step();
  for (auto _ : state) {
    game::PlayerController::vitalityCount = 11;
    runtime.Draw();
  }
}
BENCHMARK(BM_DrawLevel1_1Software)->Unit(benchmark::kMicrosecond);

}  // namespace
