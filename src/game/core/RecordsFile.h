#pragma once
// The text of the records file (docs/records.md), apart from the game so that a fuzzer can take it
// alone.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "game/core/LevelProgress.h"

namespace game {

struct LevelRecord {
  std::uint32_t frames = 0;  // the fastest clear
  long long score = 0;       // the best score earned in one clear
  bool operator==(const LevelRecord&) const = default;
};

// Ordered by stage, then level.
struct LevelOrder {
  bool operator()(const LevelId& a, const LevelId& b) const {
    return a.stageNo != b.stageNo ? a.stageNo < b.stageNo : a.levelNo < b.levelNo;
  }
};
using RecordTable = std::map<LevelId, LevelRecord, LevelOrder>;

namespace RecordsFile {

// A records file holds one short line a level; a file past this is not one the game wrote.
inline constexpr std::size_t kMaxFileBytes = 16 * 1024;
// About 18.5 hours of play: a longer clear is not kept (and a file that holds one is broken).
inline constexpr std::uint32_t kMaxFrames = 4'000'000;
// Scores are clamped to an int in play; a larger one is not one the game wrote.
inline constexpr long long kMaxScore = 2'147'483'647;

// "1-4".
std::string LevelText(const LevelId& level);
// The text of the file, and its reader: nothing (with the reason in `error`) unless every line is
// well formed, each level at most once.
std::string Encode(const RecordTable& table);
std::optional<RecordTable> Decode(std::span<const std::uint8_t> bytes,
                                  std::string* error = nullptr);

}  // namespace RecordsFile
}  // namespace game
