/*
 * Converts the save record to bytes and back through the engine's Int32 class codec, using
 * kMembers and kMemberNames in step.
 */
#include "game/core/GameData.h"

#include "engine/data/Nrbf.h"

namespace game {

std::vector<std::uint8_t> GameData::Encode(std::string_view libraryName) const {
  eng::Int32ClassRecord record;
  record.libraryName = libraryName;
  record.className = kClassName;
  record.members.reserve(kMembers.size());
  for (std::size_t i = 0; i < kMembers.size(); ++i) {
    record.members.push_back({std::string(kMemberNames[i]), this->*kMembers[i]});
  }
  return eng::EncodeInt32Class(record);
}

std::optional<GameData> GameData::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  auto record = eng::DecodeInt32Class(bytes, kClassName, kMemberNames, error);
  if (!record) return std::nullopt;
  GameData data;
  // Matched by index, not by name: this relies on the decoder returning the members in
  // kMemberNames order.
  for (std::size_t i = 0; i < kMembers.size(); ++i)
    data.*kMembers[i] = record->members[i].value;
  return data;
}

}  // namespace game
