/*
 * Prepares a headless level from clean global state, then counts heap allocations over its stepped
 * frames; callers may step the runtime in between to settle it.
 */
#include "BenchLevel.h"

#include <string>

#include "app/Registry.h"
#include "engine/data/TiledLevelLoader.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"

long long BenchAllocationCount();

namespace bench {

bool StartLevel(benchmark::State& state, eng::Runtime& runtime, eng::RuntimeOptions options,
                const char* scene) {
  app::RegisterAllComponents();
  // Save and run state outlive a runtime, so an earlier benchmark's leftovers are cleared before
  // Init.
  game::SaveData::ResetForTests();
  game::ResetRunState();
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  options.headless = true;
  std::string error;
  if (!runtime.Init(options, &error) || !runtime.world().LoadSceneNow(scene, &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return true;
}

void MeasureFedFrames(benchmark::State& state, eng::Runtime& runtime) {
  long long before = BenchAllocationCount();
  long long frames = 0;
  for (auto _ : state) {
    // Refilled before each step, so losses cannot add up to a death.
    game::Run().vitalityCount = 11;
    runtime.Step();
    ++frames;
  }
  // The casts keep fractions: 1 allocation over 4 frames gives 0.25, not 0.
  state.counters["allocs/frame"] =
      static_cast<double>(BenchAllocationCount() - before) / static_cast<double>(frames);
}

}  // namespace bench
