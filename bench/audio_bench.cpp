// What the music costs in memory, measured as the allocator's bytes in use (small blocks and
// mapped ones) grow while clips load into the real mixer (SDL's dummy driver): one level's pieces
// (stage 1's intro and theme, its boss's theme) and every clip the build makes, as a run through
// the whole game leaves them (the clip catalogue keeps whatever it has loaded). `streamed:1` holds
// music as its Ogg Vorbis bytes and decodes it as it plays; `streamed:0` decodes each piece whole,
// as SDL_mixer's chunks do.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/MixerAudioDevice.h"

namespace {

// The allocator's own count, not the resident size: pages freed by an earlier run and reused
// would hide what a load takes.
double HeldMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0;
}

std::vector<std::string> Clips(bool wholeGame) {
  const std::filesystem::path dir = std::filesystem::path(TIDELARK_BUILT_ASSETS) / "audio";
  std::vector<std::string> out;
  if (!wholeGame) {
    for (const char* name : {"stage1_intro.ogg", "stage1_theme.ogg", "boss1_theme.ogg"})
      out.push_back((dir / name).string());
    return out;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    out.push_back(entry.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

void BM_MusicMemory(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const bool streamed = state.range(0) != 0;
  const auto clips = Clips(state.range(1) != 0);
  double grown = 0, seconds = 0;
  for (auto _ : state) {
    std::string error;
    auto mixer =
        eng::MixerAudioDevice::Open(&error, streamed ? eng::MixerAudioDevice::Music::Streamed
                                                     : eng::MixerAudioDevice::Music::Decoded);
    if (!mixer) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (streamed && !mixer->streamsMusic()) {
      state.SkipWithError("this build has no Vorbis decoder to stream with");
      return;
    }
    const double before = HeldMiB();
    seconds = 0;
    for (const std::string& path : clips) {
      const eng::ClipId clip = mixer->LoadClip(path, &error);
      if (!clip) {
        state.SkipWithError(error.c_str());
        return;
      }
      seconds += mixer->ClipDuration(clip);
    }
    grown = HeldMiB() - before;
  }
  state.counters["held_MiB"] = grown;
  state.counters["clip_seconds"] = seconds;
}
BENCHMARK(BM_MusicMemory)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"streamed", "whole_game"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
