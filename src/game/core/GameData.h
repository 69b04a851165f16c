#pragma once
// The save record: all progress of a game, the one object stored in the save file.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The code library the record's class belongs to, as written into the save file. It is the full
// name of a .NET assembly "Tidelark", so .NET's own serializer reads our files as its own and
// writes the same bytes for the same values.
inline constexpr std::string_view kCodeLibraryName =
    "Tidelark, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

struct GameData {
  std::int32_t stageNo = 0;    // stage of the level to play next, from 1; 0 after the outro
  std::int32_t levelNo = 0;    // level within the stage, from 1
  std::int32_t lifeCount = 0;  // spare lives; below 0 the game is over
  std::int32_t score = 0;
  std::int32_t checkPoint = 0;    // checkpoint to start from; 0 is the level start
  std::int32_t potCollected = 0;  // 1 once the current level's pot was taken
  std::int32_t projectileNo = 0;  // weapon held: 0 none, 1 hammer, 2 fireball
  std::int32_t ringCount = 0;     // rings counted since the last extra life

  // The class and member names in the file; the member order is the order in the file.
  static constexpr std::string_view kClassName = "GameData";
  static constexpr std::array<std::string_view, 8> kMemberNames = {
      "stageNo",    "levelNo",      "lifeCount",    "score",
      "checkPoint", "potCollected", "projectileNo", "ringCount"};
  static constexpr std::array<std::int32_t GameData::*, 8> kMembers = {
      &GameData::stageNo,      &GameData::levelNo,    &GameData::lifeCount,
      &GameData::score,        &GameData::checkPoint, &GameData::potCollected,
      &GameData::projectileNo, &GameData::ringCount};

  // The save file's bytes for this record.
  std::vector<std::uint8_t> Encode(std::string_view libraryName = kCodeLibraryName) const;
  // The record in a save file written by us or by .NET (whatever library name it carries), or
  // nothing with the reason in `error`.
  static std::optional<GameData> Decode(std::span<const std::uint8_t> bytes,
                                        std::string* error = nullptr);

  bool operator==(const GameData&) const = default;
};

}  // namespace game
