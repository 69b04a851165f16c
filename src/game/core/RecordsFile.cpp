/*
 * Turns a table of best clears into the text of the records file and back. Encode writes a header
 * line, then one line for each level; Decode accepts only that shape and gives up on the whole
 * file at the first bad line, so a caller never gets a partly read table. Both share the header
 * text and LevelText, and the small parsers below return nothing instead of throwing.
 */
#include "game/core/RecordsFile.h"

#include <string_view>

#include "engine/platform/NumberText.h"

namespace game::RecordsFile {
namespace {

constexpr std::string_view kHeader = "tidelark records 1";

// Plain decimal digits, no sign; nothing past `max`.
std::optional<long long> Number(std::string_view text, long long max) {
  // Twelve digits at most keep the sum far inside a long long, so `max` can wait until after the
  // loop. Leading zeros pass: "007" is 7.
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

// "S-L", both plain positive decimals, as level scenes are named.
std::optional<LevelId> LevelFromText(std::string_view text) {
  // Splits at the first dash; in "1-4-2" the rest, "4-2", then fails in Number.
  auto dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto stage = Number(text.substr(0, dash), 999'999'999);
  auto level = Number(text.substr(dash + 1), 999'999'999);
  if (!stage || !level || *stage < 1 || *level < 1) return std::nullopt;
  return LevelId{int(*stage), int(*level)};
}

}  // namespace

std::string LevelText(const LevelId& level) {
  return eng::IntToText(level.stageNo) + "-" + eng::IntToText(level.levelNo);
}

// Checks no ranges: a record with 0 frames, or a value past the limits, makes Decode refuse the
// whole file.
std::string Encode(const RecordTable& table) {
  std::string text(kHeader);
  text += '\n';
  for (const auto& [level, record] : table)
    text += LevelText(level) + " " + eng::IntToText(record.frames) + " " +
            eng::IntToText(record.score) + "\n";
  return text;
}

std::optional<RecordTable> Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  auto fail = [&](int lineNo, const std::string& what) -> std::optional<RecordTable> {
    if (error) *error = lineNo > 0 ? "line " + std::to_string(lineNo) + ": " + what : what;
    return std::nullopt;
  };
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Catches a file cut off mid-line, and guarantees that each find below meets a newline, so `end
  // + 1` is valid.
  if (text.empty() || text.back() != '\n') return fail(0, "it does not end with a whole line");
  RecordTable table;
  int lineNo = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++lineNo;
    if (lineNo == 1) {
      if (line != kHeader)
        return fail(1, "it does not start with \"" + std::string(kHeader) + "\"");
      continue;
    }
    // "S-L FRAMES SCORE", single spaces.
    auto space1 = line.find(' ');
    // In "1-4 2477 900" the spaces are at 3 and 8, giving frames "2477" and score "900". A doubled
    // or trailing space lands in a number and fails there.
    auto space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
    if (space2 == std::string_view::npos)
      return fail(lineNo, "expected a level, a time in frames and a score");
    auto level = LevelFromText(line.substr(0, space1));
    auto frames = Number(line.substr(space1 + 1, space2 - space1 - 1), kMaxFrames);
    auto score = Number(line.substr(space2 + 1), kMaxScore);
    if (!level) return fail(lineNo, "no level name such as \"1-4\"");
    if (!frames || *frames == 0) return fail(lineNo, "the time is not a number of frames");
    if (!score) return fail(lineNo, "the score is not a number");
    // Compares parsed numbers, so "01-4" after "1-4" is also a repeat.
    if (table.count(*level)) return fail(lineNo, "level " + LevelText(*level) + " twice");
    table[*level] = LevelRecord{std::uint32_t(*frames), *score};
  }
  return table;
}

}  // namespace game::RecordsFile
