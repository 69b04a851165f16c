// The MS-NRBF codec on its own: round trips, a file .NET wrote, and every way a file can be wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/data/Nrbf.h"
#include "engine/platform/Files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Names and order that Decode expects; the same names in another order are refused.
constexpr std::string_view kMembers[] = {"alpha", "beta", "gamma"};

eng::Int32ClassRecord Sample(std::string library = "Lib, Version=1.0.0.0") {
  return {std::move(library), "Sample", {{"alpha", 1}, {"beta", -1}, {"gamma", 0x12345678}}};
}

// Expects the class "Sample" with kMembers, so a test varies the bytes and not the expectation.
std::optional<eng::Int32ClassRecord> Decode(const Bytes& bytes, std::string* error = nullptr) {
  return eng::DecodeInt32Class(bytes, "Sample", kMembers, error);
}

// Offset just past the first occurrence of `text` in `bytes` (the string body of a record field).
std::size_t After(const Bytes& bytes, std::string_view text) {
  // The text must occur in the bytes: without a match the result lies beyond their end.
  auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  return static_cast<std::size_t>(it - bytes.begin()) + text.size();
}

TEST(SaveNrbf, RoundTripKeepsEverything) {
  const std::string longName(300, 'x');        // needs a two-byte length prefix
  const std::string veryLongName(20000, 'y');  // three bytes
  // Covers prefixes of one, two and three bytes, and the empty name, whose length is 0.
  for (const auto& library : {std::string("L"), std::string(""), longName, veryLongName}) {
    auto record = Sample(library);
    // The smallest and largest values check that the sign and all 32 bits survive.
    record.members[0].value = std::numeric_limits<std::int32_t>::min();
    record.members[2].value = std::numeric_limits<std::int32_t>::max();
    auto decoded = Decode(eng::EncodeInt32Class(record));
    ASSERT_TRUE(decoded) << "library name of " << library.size() << " bytes";
    EXPECT_EQ(*decoded, record);
  }
}

TEST(SaveNrbf, LengthPrefixIsSevenBitEncoded) {
  auto bytes = eng::EncodeInt32Class(Sample(std::string(300, 'x')));
  // The library name's length follows record type 12 and its four-byte id: 300 = 0xAC 0x02.
  ASSERT_GT(bytes.size(), 24u);
  // The header takes bytes 0 to 16, so the library record's type is at 17, its id at 18 to 21 and
  // the length prefix starts at 22.
  EXPECT_EQ(bytes[17], 12);
  // 300 is 2 * 128 + 44. The low seven bits come first, 44 = 0x2C, with 0x80 added because another
  // byte follows: 0xAC. The next byte is the 2.
  EXPECT_EQ(bytes[22], 0xAC);
  EXPECT_EQ(bytes[23], 0x02);
}

// A file .NET's BinaryFormatter wrote (kept in the fuzz seeds): GameData 1 2 -1 2147483647
// -2147483648 0 2 7 of the assembly "Tidelark".
TEST(SaveNrbf, ReadsAndReproducesAFileDotNetWrote) {
  auto path = std::filesystem::path(TIDELARK_TEST_DIR) / "../fuzz/corpus/nrbf/dotnet-mixed.ovk";
  auto bytes = eng::ReadFileBytes(path.string());
  ASSERT_TRUE(bytes) << "missing " << path;
  constexpr std::string_view members[] = {"stageNo",      "levelNo",    "lifeCount",
                                          "score",        "checkPoint", "potCollected",
                                          "projectileNo", "ringCount"};
  std::string error;
  auto record = eng::DecodeInt32Class(*bytes, "GameData", members, &error);
  ASSERT_TRUE(record) << error;
  EXPECT_EQ(record->libraryName, "Tidelark, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
  // The minimum is written as a subtraction because 2147483648 by itself does not fit a 32-bit
  // int.
  const std::int32_t expected[] = {1, 2, -1, 2147483647, -2147483647 - 1, 0, 2, 7};
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(record->members[i].value, expected[i]) << i;
  // Encoding the decoded record must give back the whole file, so decoding may not lose anything
  // that encoding needs.
  EXPECT_EQ(eng::EncodeInt32Class(*record), *bytes);
}

// One way to spoil a good file: change edits a copy of the bytes, and reason must occur in the
// decoder's message.
struct BadCase {
  const char* what;
  std::function<void(Bytes&)> change;
  const char* reason;  // part of the error message
};

TEST(SaveNrbf, RejectsWhatIsNotExactlyTheClass) {
  const Bytes good = eng::EncodeInt32Class(Sample());
  auto setByte = [](std::size_t at, std::uint8_t value) {
    // Captures by copy, as both parameters are gone by the time the returned function runs.
    return [=](Bytes& b) { b[at] = value; };
  };
  auto encodeOf = [](std::function<void(eng::Int32ClassRecord&)> edit) {
    // Edits the record and encodes it again, so lengths and counts stay consistent and only the
    // content is wrong.
    return [=](Bytes& b) {
      auto record = Sample();
      edit(record);
      b = eng::EncodeInt32Class(record);
    };
  };
  // From here bytes 0 to 2 are the members' types, 3 to 5 their primitive types, and the class's
  // library id starts at 6.
  const std::size_t typesAt = After(good, "gamma");  // three BinaryTypeEnum bytes, then three
  // After the library name come one byte of record type and four of object id, which puts the
  // class name's length 5 bytes on.
  const std::size_t classNameLengthAt = After(good, "Lib, Version=1.0.0.0") + 5;
  // Fixed offsets used in the table: 0 is the header's record type, 1 the root id, 9 and 13 the
  // major and minor version, 17 the library record and 18 its id. Each row breaks one rule.
  const BadCase cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "truncated"},
      {"not a header", setByte(0, 1), "serialization header"},
      {"version 2.0", setByte(9, 2), "version"},
      {"minor version 1", setByte(13, 1), "version"},
      {"root id 0", setByte(1, 0), "root object id"},
      {"object id is not the root", setByte(After(good, "Lib, Version=1.0.0.0") + 1, 7),
       "object id"},
      {"library id differs in the class", [&](Bytes& b) { b[typesAt + 6] = 3; }, "library"},
      {"library id is the object's", setByte(18, 1), "library id"},
      {"no library record", setByte(17, 5), "library record"},
      {"another class", encodeOf([](auto& r) { r.className = "Other"; }), "'Other'"},
      {"class name differs in case", encodeOf([](auto& r) { r.className = "sample"; }), "class"},
      {"member renamed", encodeOf([](auto& r) { r.members[1].name = "Beta"; }), "'Beta'"},
      {"members swapped", encodeOf([](auto& r) { std::swap(r.members[0], r.members[1]); }),
       "member 1"},
      {"a member too few", encodeOf([](auto& r) { r.members.pop_back(); }), "2 members"},
      {"a member too many", encodeOf([](auto& r) {
         r.members.push_back({"delta", 4});
       }),
       "4 members"},
      {"member count negative",
       [&](Bytes& b) {
         // The member count is the four-byte integer right after the class name; four bytes of
         // 0xFF make it -1.
         std::size_t at = After(good, "Sample");
         for (int i = 0; i < 4; ++i)
           b[at + i] = 0xFF;
       },
       "members"},
      {"member of type string", setByte(typesAt + 1, 1), "primitive"},
      {"member of type Int64", setByte(typesAt + 3 + 2, 9), "Int32"},
      {"class name overruns the data", [&](Bytes& b) { b.resize(classNameLengthAt + 3); },
       "runs past the end"},
      {"length prefix of six bytes",
       [&](Bytes& b) {
         // Five bytes that each announce another one, followed by the original length byte, make
         // six. A 32-bit length needs five at most.
         b.insert(b.begin() + static_cast<long>(classNameLengthAt), {0x80, 0x80, 0x80, 0x80, 0x80});
       },
       "too large"},
      {"length above INT32_MAX",
       [&](Bytes& b) {
         // Four bytes with seven set bits each give 28 ones, and 0x0F adds four more: 0xFFFFFFFF,
         // above the largest signed value.
         b[classNameLengthAt] = 0xFF;
         b.insert(b.begin() + static_cast<long>(classNameLengthAt) + 1, {0xFF, 0xFF, 0xFF, 0x0F});
       },
       "too large"},
      {"length not minimal",
       [&](Bytes& b) {
         // The length 6 turns from 0x06 into 0x86 0x00. It still means 6 but takes a byte more
         // than needed, and accepting it would break byte-exact re-encoding.
         b[classNameLengthAt] |= 0x80;
         b.insert(b.begin() + static_cast<long>(classNameLengthAt) + 1, 0x00);
       },
       "not minimal"},
      {"no message end", setByte(good.size() - 1, 0x0C), "message end"},
      {"a second record",
       [](Bytes& b) {
         // Goes in before the final byte, so the decoder meets another record where the end marker
         // should be, although the marker is still last.
         b.insert(b.end() - 1, {0x08, 0x08, 1, 0, 0, 0});
       },
       "message end"},
      {"trailing byte", [](Bytes& b) { b.push_back(0); }, "after the message end"},
      {"text",
       [](Bytes& b) {
         b.assign({'{', '"', 'a', '"', ':', '1', '}'});
       },
       "header"},
  };
  for (const auto& c : cases) {
    // Each row starts from the good bytes again, so changes do not add up.
    Bytes bytes = good;
    c.change(bytes);
    std::string error;
    EXPECT_FALSE(Decode(bytes, &error)) << c.what;
    // Checking the reason as well shows that the intended rule refused the file, and not some
    // other check.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(SaveNrbf, EveryTruncationIsRejected) {
  // A name of 200 bytes needs a two-byte prefix, so one of the cuts falls between the two prefix
  // bytes.
  const Bytes good = eng::EncodeInt32Class(Sample(std::string(200, 'x')));
  ASSERT_TRUE(Decode(good));
  // Runs from 0 to one byte short of the full file; the full length was accepted just above.
  for (std::size_t size = 0; size < good.size(); ++size) {
    // A copy of exactly `size` bytes, so the sanitizers see any read past the end.
    Bytes cut(good.begin(), good.begin() + static_cast<long>(size));
    std::string error;
    EXPECT_FALSE(Decode(cut, &error)) << size << " bytes";
    // A cut at any place must be reported as truncation, even where a length or count itself was
    // cut in two.
    EXPECT_NE(error.find("truncated"), std::string::npos) << size << " bytes: " << error;
  }
}

}  // namespace
