// A level of the real game started headless for a benchmark, and its steady frame measured.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/Runtime.h"

namespace bench {

// Starts `scene` in `runtime` with the game's components, a fresh run and a save-less start,
// headless whatever `options` says. False, with the benchmark skipped for the reason, if the
// level cannot start.
bool StartLevel(benchmark::State& state, eng::Runtime& runtime, eng::RuntimeOptions options,
                const char* scene);

// Each iteration one frame with the hero standing fed (no death, no restart in the loop);
// reports the heap allocations a frame as "allocs/frame".
void MeasureFedFrames(benchmark::State& state, eng::Runtime& runtime);

}  // namespace bench
