// Feeds arbitrary bytes to the records reader. Reading must never crash; a table it accepts must
// write out as text it reads back the same, and that text must be a fixed point.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "game/core/RecordsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto table = game::RecordsFile::Decode(std::span(data, size));
  if (!table) return 0;
  for (const auto& [level, record] : *table)
    if (level.stageNo < 1 || level.levelNo < 1 || record.frames == 0 ||
        record.frames > game::RecordsFile::kMaxFrames || record.score < 0)
      __builtin_trap();
  std::string text = game::RecordsFile::Encode(*table);
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  auto again = game::RecordsFile::Decode(bytes);
  if (!again || *again != *table) __builtin_trap();
  if (game::RecordsFile::Encode(*again) != text) __builtin_trap();
  return 0;
}
