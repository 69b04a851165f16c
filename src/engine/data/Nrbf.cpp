/*
 * Turns a record of named 32-bit integers into a fixed sequence of bytes and back. Writer appends
 * to a growing buffer; Reader walks a span with one position and checks how many bytes are left
 * before it reads. Decoding stops at the first mismatch, and Reader::Fail adds the current
 * position to the message. Encoder and decoder must keep the same order of fields, or the decoder
 * rejects what the encoder writes.
 */
#include "engine/data/Nrbf.h"

namespace eng {
namespace {

// Record and type codes of the format that this shape uses.
constexpr std::uint8_t kSerializedStreamHeader = 0;
constexpr std::uint8_t kClassWithMembersAndTypes = 5;
constexpr std::uint8_t kMessageEnd = 11;
constexpr std::uint8_t kBinaryLibrary = 12;
constexpr std::uint8_t kBinaryTypePrimitive = 0;
constexpr std::uint8_t kPrimitiveInt32 = 8;

constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
// BinaryFormatter numbers the root object first and its library next; -1 means "no headers".
constexpr std::int32_t kRootObjectId = 1;
// The encoder writes these two ids. The decoder also takes other positive ids, as long as the two
// differ and the class refers back to them.
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kNoHeaders = -1;

// Collects the output in memory. Take moves the buffer out, so a Writer serves one stream.
class Writer {
 public:
  void Byte(std::uint8_t b) { out_.push_back(b); }
  void Int32(std::int32_t v) {
    // Shifting the unsigned copy puts the low byte first whatever the byte order of the machine:
    // 300 is 0x12C and gives 2C 01 00 00.
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
      out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  // Length prefix: 7 bits per byte, low bits first, high bit set on all but the last byte.
  void String(std::string_view s) {
    // A length of 300 gives AC 02: the low seven bits, 0x2C, with the high bit set, then 300 >> 7
    // = 2. An empty string gives the single byte 00.
    auto length = static_cast<std::uint32_t>(s.size());
    while (length >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(length | 0x80));
      length >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(length));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// Reads from a span it does not own, so the bytes and the error string must outlive it. pos_ never
// passes the end of the span, which keeps the subtraction in Remaining from wrapping.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::string* error) : bytes_(bytes), error_(error) {}

  std::size_t Offset() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }

  // Returns false so that a check can report and fail in one statement. Without an error string
  // the message is dropped.
  bool Fail(const std::string& what) {
    if (error_) *error_ = what + " (at byte " + std::to_string(pos_) + ")";
    return false;
  }

  bool Byte(std::uint8_t& out, const char* what) {
    if (Remaining() < 1) return Fail(std::string("truncated: missing ") + what);
    out = bytes_[pos_++];
    return true;
  }

  bool Int32(std::int32_t& out, const char* what) {
    // On failure pos_ stays where it is, so the reported offset is the start of the number that is
    // cut short.
    if (Remaining() < 4) return Fail(std::string("truncated: missing ") + what);
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
      u |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    out = static_cast<std::int32_t>(u);
    return true;
  }

  // A length-prefixed UTF-8 string. The prefix is at most five bytes, encodes at most INT32_MAX,
  // uses no more bytes than needed (BinaryFormatter never pads it), and must fit in what is left.
  bool String(std::string& out, const char* what) {
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b, what)) return false;
      // The fifth byte holds bits 28 and up. 0x07 there fills bits 28 to 30, for a length of at
      // most 0x7FFFFFFF; a larger byte would exceed that or, with its high bit set, ask for a
      // sixth byte. This check therefore also bounds the loop.
      if (i == 4 && b > 0x07) return Fail(std::string("length of ") + what + " is too large");
      // 85 00 would decode to 5 just as 05 does; refusing the zero byte leaves one spelling for
      // each length. A zero as the first byte is allowed, since it is the empty string.
      if (i > 0 && b == 0) return Fail(std::string("length of ") + what + " is not minimal");
      length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
    }
    // Checked before the string is built, so a damaged length can cause neither a huge allocation
    // nor a read past the span.
    if (length > Remaining()) {
      return Fail("truncated: " + std::string(what) + " of " + std::to_string(length) +
                  " bytes runs past the end");
    }
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return true;
  }

  bool Expect(std::uint8_t expected, const char* what) {
    std::size_t at = pos_;
    std::uint8_t b = 0;
    if (!Byte(b, what)) return false;
    if (b != expected) {
      // Steps back so that the offset in the message is that of the wrong byte and not of the one
      // after it.
      pos_ = at;
      return Fail(std::string("expected ") + what + " (" + std::to_string(expected) + "), found " +
                  std::to_string(b));
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::string* error_;
};

std::string Quoted(std::string_view s) {
  return "'" + std::string(s) + "'";
}

}  // namespace

// The class record refers to its library by id, so the library record is written first.
std::vector<std::uint8_t> EncodeInt32Class(const Int32ClassRecord& record) {
  Writer w;
  w.Byte(kSerializedStreamHeader);
  w.Int32(kRootObjectId);
  w.Int32(kNoHeaders);
  w.Int32(kMajorVersion);
  w.Int32(kMinorVersion);

  w.Byte(kBinaryLibrary);
  w.Int32(kLibraryId);
  w.String(record.libraryName);

  w.Byte(kClassWithMembersAndTypes);
  w.Int32(kRootObjectId);
  w.String(record.className);
  w.Int32(static_cast<std::int32_t>(record.members.size()));
  for (const auto& m : record.members)
    w.String(m.name);
  // The types form two whole columns, not pairs: two members give 00 00 08 08.
  for (std::size_t i = 0; i < record.members.size(); ++i)
    w.Byte(kBinaryTypePrimitive);
  for (std::size_t i = 0; i < record.members.size(); ++i)
    w.Byte(kPrimitiveInt32);
  w.Int32(kLibraryId);
  for (const auto& m : record.members)
    w.Int32(m.value);

  w.Byte(kMessageEnd);
  return w.Take();
}

// Reads in the order EncodeInt32Class writes. A failure at any point gives up the partly filled
// record, and the Reader has by then set the message.
std::optional<Int32ClassRecord> DecodeInt32Class(std::span<const std::uint8_t> bytes,
                                                 std::string_view expectedClassName,
                                                 std::span<const std::string_view> expectedMembers,
                                                 std::string* error) {
  Reader r(bytes, error);
  Int32ClassRecord record;

  std::int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
  if (!r.Expect(kSerializedStreamHeader, "serialization header") ||
      !r.Int32(rootId, "root object id") || !r.Int32(headerId, "header id") ||
      !r.Int32(major, "major version") || !r.Int32(minor, "minor version")) {
    return std::nullopt;
  }
  if (major != kMajorVersion || minor != kMinorVersion) {
    r.Fail("format version " + std::to_string(major) + "." + std::to_string(minor) +
           ", expected 1.0");
    return std::nullopt;
  }
  // A root id of 0 marks a remoting call, not an object graph.
  if (rootId <= 0) {
    r.Fail("root object id " + std::to_string(rootId) + " is not an object");
    return std::nullopt;
  }

  std::int32_t libraryId = 0;
  if (!r.Expect(kBinaryLibrary, "library record") || !r.Int32(libraryId, "library id") ||
      !r.String(record.libraryName, "library name")) {
    return std::nullopt;
  }
  // Objects and libraries draw on one set of ids, so the library cannot share the root's.
  if (libraryId <= 0 || libraryId == rootId) {
    r.Fail("library id " + std::to_string(libraryId) + " is not a valid id");
    return std::nullopt;
  }

  std::int32_t objectId = 0, memberCount = 0;
  if (!r.Expect(kClassWithMembersAndTypes, "class record") || !r.Int32(objectId, "object id") ||
      !r.String(record.className, "class name")) {
    return std::nullopt;
  }
  if (objectId != rootId) {
    r.Fail("object id " + std::to_string(objectId) + " is not the root " + std::to_string(rootId));
    return std::nullopt;
  }
  // The name is compared before the member count, so another class is reported as such and not as
  // a wrong count.
  if (record.className != expectedClassName) {
    r.Fail("object of class " + Quoted(record.className) + ", expected " +
           Quoted(expectedClassName));
    return std::nullopt;
  }
  if (!r.Int32(memberCount, "member count")) return std::nullopt;
  // The sign is tested first because a negative count cast to size_t becomes huge. Demanding the
  // expected count also means that the resize below depends on the caller's list and not on a
  // number from the stream.
  if (memberCount < 0 || static_cast<std::size_t>(memberCount) != expectedMembers.size()) {
    r.Fail(Quoted(record.className) + " has " + std::to_string(memberCount) +
           " members, expected " + std::to_string(expectedMembers.size()));
    return std::nullopt;
  }

  record.members.resize(expectedMembers.size());
  // Order counts as well as spelling: on success members[i] belongs to expectedMembers[i], so a
  // caller can take values by position. The message counts from 1.
  for (std::size_t i = 0; i < expectedMembers.size(); ++i) {
    if (!r.String(record.members[i].name, "member name")) return std::nullopt;
    if (record.members[i].name != expectedMembers[i]) {
      r.Fail("member " + std::to_string(i + 1) + " is " + Quoted(record.members[i].name) +
             ", expected " + Quoted(expectedMembers[i]));
      return std::nullopt;
    }
  }
  for (std::size_t i = 0; i < expectedMembers.size(); ++i) {
    if (!r.Expect(kBinaryTypePrimitive, "primitive member type")) return std::nullopt;
  }
  for (std::size_t i = 0; i < expectedMembers.size(); ++i) {
    if (!r.Expect(kPrimitiveInt32, "Int32 member type")) return std::nullopt;
  }
  std::int32_t classLibraryId = 0;
  if (!r.Int32(classLibraryId, "class library id")) return std::nullopt;
  // The class must point at the library record read above, the single one this shape has.
  if (classLibraryId != libraryId) {
    r.Fail("class names library " + std::to_string(classLibraryId) + ", the stream has only " +
           std::to_string(libraryId));
    return std::nullopt;
  }
  for (auto& member : record.members) {
    if (!r.Int32(member.value, "member value")) return std::nullopt;
  }

  if (!r.Expect(kMessageEnd, "message end")) return std::nullopt;
  // The offset in this message is that of the first byte after the end marker.
  if (r.Remaining() != 0) {
    r.Fail(std::to_string(r.Remaining()) + " bytes after the message end");
    return std::nullopt;
  }
  return record;
}

}  // namespace eng
