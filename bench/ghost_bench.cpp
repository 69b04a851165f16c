// What the ghost adds to a frame: one headless frame of level 1-1 with the hero standing fed at
// the start while the attempt is recorded, without a ghost to race (`shown:0`) and with one drawn
// behind the hero (`shown:1`), and the heap allocations a frame makes, which should be none.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/Registry.h"
#include "engine/Runtime.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "game/core/GhostTrack.h"
#include "game/core/Ghosts.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"

long long BenchAllocationCount();

namespace {

namespace fs = std::filesystem;

// A best clear of 1-1 as long as a record may be: a walk from the start, then standing.
bool WriteBestWithGhost(const fs::path& folder) {
  game::GhostTrack::Recorder recorder;
  const std::uint32_t frames = game::GhostTrack::kMaxFrames;
  for (std::uint32_t i = 0; i < frames; ++i) {
    std::uint32_t walked = i < 3000 ? i : 3000;
    recorder.Add({256 + std::int32_t(walked * 6 / 5), 80, std::uint16_t(i < 3000 ? 1 : 0),
                  std::uint16_t(i < 3000 ? (i / 6) % 4 : 0)});
  }
  auto file = recorder.File("1-1");
  fs::create_directories(folder / "ghosts");
  return file && eng::WriteFileAtomic((folder / "ghosts" / "1-1.ghost").string(), *file) &&
         eng::WriteFileAtomic((folder / "records.txt").string(),
                              "tidelark records 1\n1-1 " + std::to_string(frames) + " 1\n");
}

void BM_GameFrameLevel1_1Ghost(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  fs::path folder = fs::temp_directory_path() / "tidelark-bench-ghost";
  fs::remove_all(folder);
  fs::create_directories(folder);
  if (shown && !WriteBestWithGhost(folder)) {
    state.SkipWithError("cannot write the ghost");
    return;
  }
  app::RegisterAllComponents();
  eng::Runtime runtime;
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  eng::RuntimeOptions options;
  options.headless = true;
  options.dataDir = folder.string();
  std::string error;
  game::Records::ResetForTests();
  game::Ghosts::ResetForTests();
  if (!runtime.Init(options, &error) || !runtime.world().LoadSceneNow("1-1", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 180; ++i)
    runtime.Step();  // past the first starts
  if (!game::Session().attempt.running || (game::Ghosts::ShownFrames() > 0) != shown) {
    state.SkipWithError("the attempt is not timed, or its ghost is not as asked");
    return;
  }
  long long before = BenchAllocationCount();
  long long frames = 0;
  for (auto _ : state) {
    game::Run().vitalityCount = 11;
    runtime.Step();
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(BenchAllocationCount() - before) / static_cast<double>(frames);
  state.counters["ghost_frame"] = shown ? double(game::Session().attempt.frames) : 0;
  game::Records::ResetForTests();
  game::Ghosts::ResetForTests();
  fs::remove_all(folder);
}
BENCHMARK(BM_GameFrameLevel1_1Ghost)->ArgName("shown")->Arg(0)->Arg(1);

}  // namespace
