// What the ghost adds to a frame: one headless frame of level 1-1 with the hero standing fed at
// the start while the attempt is recorded, without a ghost to race (`shown:0`) and with one drawn
// behind the hero (`shown:1`), and the heap allocations a frame makes, which should be none.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchLevel.h"
#include "engine/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "game/core/GhostTrack.h"
#include "game/core/Ghosts.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"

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
  eng::Runtime runtime;
  eng::RuntimeOptions options;
  options.dataDir = folder.string();
  game::Records::ResetForTests();
  game::Ghosts::ResetForTests();
  if (!bench::StartLevel(state, runtime, options, "1-1")) return;
  for (int i = 0; i < 180; ++i)
    runtime.Step();  // past the first starts
  if (!game::Session().attempt.running || (game::Ghosts::ShownFrames() > 0) != shown) {
    state.SkipWithError("the attempt is not timed, or its ghost is not as asked");
    return;
  }
  bench::MeasureFedFrames(state, runtime);
  state.counters["ghost_frame"] = shown ? double(game::Session().attempt.frames) : 0;
  game::Records::ResetForTests();
  game::Ghosts::ResetForTests();
  fs::remove_all(folder);
}
BENCHMARK(BM_GameFrameLevel1_1Ghost)->ArgName("shown")->Arg(0)->Arg(1);

}  // namespace
