// Feeds arbitrary bytes to the ghost track reader. Reading must never crash; a track it accepts
// must play every frame, and coded again it must read back frame for frame, as a fixed point.
#include <cstddef>
#include <cstdint>
#include <span>

#include "game/core/GhostTrack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace game::GhostTrack;
  auto track = Decode(std::span(data, size));
  if (!track) return 0;
  Recorder recorder;
  Cursor cursor(&*track);
  for (std::uint32_t i = 0; i < track->frames; ++i) {
    auto frame = cursor.At(i);
    if (!frame || frame->scene > kMaxScene) __builtin_trap();
    recorder.Add(*frame);
  }
  if (recorder.overflow()) return 0;  // a file coded less tightly than the recorder's may not fit
  auto file = recorder.File(track->level);
  if (!file) return 0;
  auto again = Decode(*file);
  if (!again || again->frames != track->frames || again->level != track->level) __builtin_trap();
  Cursor first(&*track), second(&*again);
  for (std::uint32_t i = 0; i < track->frames; ++i)
    if (first.At(i) != second.At(i)) __builtin_trap();
  Recorder thrice;
  for (std::uint32_t i = 0; i < again->frames; ++i)
    thrice.Add(*second.At(i));
  if (thrice.File(again->level) != file) __builtin_trap();
  return 0;
}
