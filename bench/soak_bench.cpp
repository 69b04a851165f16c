// Memory over many scene loads: one process loads scene after scene (every level, the menu, the
// tally, the bonus stage, in turn) a thousand times, plays a few frames of each, and reads the
// allocator's own figure of the heap in use. A leak or a cache that grows with every load shows as
// growth per load after the first round; the figure should be flat. drawn:0 runs headless (no art,
// no sound loaded); drawn:1 draws every frame with SDL's software renderer on the offscreen video
// driver, so the textures of each scene are loaded and freed too; drawn:2 is the game as a player
// runs it, window and real mixer (on SDL's offscreen video and dummy audio drivers), so each
// scene's music and sounds are loaded as well; drawn:3 is the same with SDL's software renderer in
// the window instead of its OpenGL one. On a machine without a GPU OpenGL is Mesa's llvmpipe,
// whose drawing threads keep the memory of the frames they were handed in pools that only grow:
// how much depends on how far the game runs ahead of them, so drawn:2 wanders from run to run
// (with LP_NUM_THREADS=0, llvmpipe drawing on the calling thread, it is flat). drawn:3 shows what
// the game itself holds with the window and the mixer.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/render/RenderDevice.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"

namespace {

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Resident memory as the system counts it (heap, code, mapped files, the allocator's free pages).
double ResidentBytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void BM_HeapOverSceneLoads(benchmark::State& state) {
  const int loads = static_cast<int>(state.range(0));
  const bool drawn = state.range(1) != 0;
  const bool windowed = state.range(1) >= 2;
  // SDL reads its render-driver hint from the environment when the window's renderer is made;
  // it is taken away again however the run ends.
  struct SoftwareWindow {
    bool on;
    explicit SoftwareWindow(bool software) : on(software) {
      if (on) setenv("SDL_RENDER_DRIVER", "software", 1);
    }
    ~SoftwareWindow() {
      if (on) unsetenv("SDL_RENDER_DRIVER");
    }
  } softwareWindow(state.range(1) == 3);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  app::RegisterAllComponents();
  std::vector<std::string> scenes = {"Entry", "EndScene", "BonusStage", "GameOver"};
  for (int stage = 1; stage <= 6; ++stage)
    for (int level = 1; level <= 4; ++level)
      scenes.push_back(std::to_string(stage) + "-" + std::to_string(level));
  double afterFirstRound = 0;
  double rssAfterFirstRound = 0;
  double rssAtEnd = 0;
  double atEnd = 0;
  double peak = 0;
  for (auto _ : state) {
    eng::Runtime runtime;
    runtime.builder().SetMapLoader(eng::BuildTiledLevel);
    eng::RuntimeOptions options;
    options.headless = !windowed;
    // A screenshot file makes a headless run open SDL's software renderer offscreen.
    if (drawn && !windowed)
      options.screenshotFile =
          (std::filesystem::temp_directory_path() / "tidelark-soak.png").string();
    options.dataDir = (std::filesystem::temp_directory_path() / "tidelark-bench-soak").string();
    std::filesystem::remove_all(options.dataDir);
    game::SaveData::ResetForTests();
    game::ResetRunState();
    std::string error;
    if (!runtime.Init(options, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int i = 0; i < loads; ++i) {
      const std::string& scene = scenes[static_cast<std::size_t>(i) % scenes.size()];
      if (!runtime.world().LoadSceneNow(scene, &error)) {
        state.SkipWithError((scene + ": " + error).c_str());
        return;
      }
      for (int f = 0; f < 10; ++f) {
        game::Run().vitalityCount = 11;
        runtime.Step();
        if (drawn) runtime.Draw();
      }
      const double heap = static_cast<double>(HeapInUse());
      peak = std::max(peak, heap);
      if (i + 1 == static_cast<int>(scenes.size())) {
        afterFirstRound = heap;
        rssAfterFirstRound = ResidentBytes();
      }
      atEnd = heap;
      rssAtEnd = ResidentBytes();
    }
  }
  const double later = static_cast<double>(loads - static_cast<int>(scenes.size()));
  state.counters["heap_MB_after_first_round"] = afterFirstRound / 1e6;
  state.counters["heap_MB_at_end"] = atEnd / 1e6;
  state.counters["heap_MB_peak"] = peak / 1e6;
  state.counters["rss_MB_after_first_round"] = rssAfterFirstRound / 1e6;
  state.counters["rss_MB_at_end"] = rssAtEnd / 1e6;
  state.counters["growth_bytes_per_load"] = later > 0 ? (atEnd - afterFirstRound) / later : 0;
}
BENCHMARK(BM_HeapOverSceneLoads)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({1000, 3})
    ->ArgNames({"loads", "drawn"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
