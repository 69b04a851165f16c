#pragma once
// The .NET binary serialization format (MS-NRBF), for the one shape the game needs: a single object
// of a class whose members are all 32-bit signed integers, as .NET's BinaryFormatter writes it.
//
// The stream is: serialization header, binary library record (the code library of the class),
// class-with-members-and-types record (name, member names, each primitive Int32), the member values
// little-endian, message end. Nothing else is accepted.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Int32Member {
  std::string name;
  std::int32_t value = 0;

  bool operator==(const Int32Member&) const = default;
};

struct Int32ClassRecord {
  // The assembly's full name, e.g. "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null".
  std::string libraryName;
  std::string className;
  std::vector<Int32Member> members;  // in the order they are written

  bool operator==(const Int32ClassRecord&) const = default;
};

// The bytes BinaryFormatter writes for this object (root object id 1, library id 2).
std::vector<std::uint8_t> EncodeInt32Class(const Int32ClassRecord& record);

// Decodes exactly one such object. Accepts any library name; rejects another class name, other
// member names, order or types, any record the shape does not have, truncation and trailing bytes.
// Never reads outside `bytes`. On failure returns nothing and, if `error` is given, says what is
// wrong and at which byte offset.
std::optional<Int32ClassRecord> DecodeInt32Class(std::span<const std::uint8_t> bytes,
                                                 std::string_view expectedClassName,
                                                 std::span<const std::string_view> expectedMembers,
                                                 std::string* error = nullptr);

}  // namespace eng
