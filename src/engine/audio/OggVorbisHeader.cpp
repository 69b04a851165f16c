/*
 * Works out the rate and length of an Ogg Vorbis stream from the two ends of its data.
 * ParseOggVorbisHeader touches memory alone: it takes the serial number, channels and rate from
 * the first page, then searches the tail backwards for a page of the same stream that holds a
 * usable position. ReadOggVorbisHeader fetches both ends from a file and puts the path in front of
 * the parser's error.
 */
#include "engine/audio/OggVorbisHeader.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace eng {
namespace {

constexpr std::size_t kPageHeaderBytes = 27;  // before the segment table

// Little-endian whatever the host's byte order, and with no alignment needed: 44 AC 00 00 reads as
// 44100. Widening before the shift keeps the top byte out of the sign bit of an int.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t U64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
}

bool IsPageAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The length test comes first, so a match also guarantees that the serial and position fields
  // can be read.
  return at + kPageHeaderBytes <= bytes.size() && std::memcmp(bytes.data() + at, "OggS", 4) == 0 &&
         bytes[at + 4] == 0;
}

}  // namespace

std::optional<OggVorbisHeader> ParseOggVorbisHeader(std::span<const std::uint8_t> head,
                                                    std::span<const std::uint8_t> tail,
                                                    std::string* error) {
  auto fail = [&](const char* why) -> std::optional<OggVorbisHeader> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!IsPageAt(head, 0)) return fail("not an Ogg file (no OggS page at the start)");
  const std::uint32_t serial = U32(head.data() + 14);
  const std::size_t segments = head[26];
  const std::size_t body = kPageHeaderBytes + segments;
  // The identification header: type 1, "vorbis", version, channels, rate.
  if (segments == 0 || body + 16 > head.size()) return fail("first Ogg page cut off");
  // The check above covers the 16 bytes used from here: type and name in 0 to 6, version in 7 to
  // 10, channels at 11, rate in 12 to 15.
  const std::uint8_t* id = head.data() + body;
  if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0)
    return fail("not a Vorbis stream (no identification header)");
  OggVorbisHeader header;
  header.channels = id[11];
  header.sampleRate = U32(id + 12);
  if (header.channels == 0) return fail("Vorbis header says 0 channels");
  if (header.sampleRate == 0) return fail("Vorbis header says a sample rate of 0");

  // The last page of the stream that ends a packet carries the stream's length in samples.
  for (std::size_t at = tail.size() >= kPageHeaderBytes ? tail.size() - kPageHeaderBytes + 1 : 0;
       at-- > 0;) {
    // The search starts where a whole fixed header still fits: 73 for a tail of 100 bytes. A tail
    // under 27 bytes skips the loop. Comparing serials passes over pages of other streams in the
    // same file.
    if (!IsPageAt(tail, at) || U32(tail.data() + at + 14) != serial) continue;
    const std::uint64_t granule = U64(tail.data() + at + 6);
    if (granule == ~std::uint64_t{0}) continue;  // no packet ends on this page
    // Only the header pages (position 0) left: the sound itself is missing.
    if (granule == 0) break;
    header.frames = granule;
    return header;
  }
  return fail("no sound after the Vorbis headers (file cut off?)");
}

std::optional<OggVorbisHeader> ReadOggVorbisHeader(const std::string& path, std::string* error) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    if (error) *error = path + ": cannot open (" + SDL_GetError() + ")";
    return std::nullopt;
  }
  const Sint64 size = SDL_RWsize(file);
  std::vector<std::uint8_t> head(4096), tail(kOggMaxPageBytes);
  // Shrunk to the bytes really read, so the parser's bounds checks hold for short files.
  head.resize(SDL_RWread(file, head.data(), 1, head.size()));
  const auto tailBytes = static_cast<Sint64>(tail.size());
  // A file of 10000 bytes is shorter than the tail buffer, so the tail starts at 0 and overlaps
  // the head.
  const Sint64 tailStart = size > tailBytes ? size - tailBytes : 0;
  if (size < 0 || SDL_RWseek(file, tailStart, RW_SEEK_SET) < 0) {
    // With an unknown size or a failed seek the empty tail makes the parser report failure.
    tail.clear();
  } else {
    tail.resize(SDL_RWread(file, tail.data(), 1, tail.size()));
  }
  SDL_RWclose(file);
  std::string why;
  auto header = ParseOggVorbisHeader(head, tail, &why);
  if (!header && error) *error = path + ": " + why;
  return header;
}

}  // namespace eng
