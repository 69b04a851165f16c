/*
 * Finds a WAV file's format and data length by walking its RIFF chunks, without reading any
 * samples. ParseWavHeader and ReadWavHeader each wrap their source in a ReadAt callback and share
 * WalkChunks, so memory and files follow the same rules. The walk needs the format chunk before
 * the data chunk and ends at the data chunk's header. DurationSeconds then works from the stored
 * fields alone.
 */
#include "engine/audio/WavHeader.h"

#include <SDL.h>

#include <cstring>
#include <functional>

namespace eng {
namespace {

// These formats are measured in whole blocks; any other code is measured by its byte rate.
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Low byte first whatever the machine's byte order: 0x44 0xAC gives 0xAC44, or 44100.
std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift, because a top byte of 0x80 or more would overflow a
// signed int.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads `n` bytes at `offset` into `dst`; returns how many it got.
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::uint8_t* dst, std::size_t n)>;

// Walks the RIFF chunks up to "data", reading only chunk headers and the format chunk.
std::optional<WavHeader> WalkChunks(const ReadAt& read, std::uint64_t fileSize,
                                    std::string* error) {
  auto fail = [&](const char* why) -> std::optional<WavHeader> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::uint8_t riff[12];
  if (read(0, riff, 12) < 12) return fail("too short to be a WAV file");
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return fail("not a WAV file (no RIFF/WAVE header)");

  WavHeader header;
  bool haveFormat = false;
  std::uint64_t offset = 12;
  // A file with thousands of chunks before its data is broken, not a sound.
  for (int chunk = 0; chunk < 4096; ++chunk) {
    std::uint8_t head[8];
    // A chunk whose size points past the end of the source also ends up here, on the next pass.
    if (read(offset, head, 8) < 8) return fail("no data chunk");
    std::uint32_t size = U32(head + 4);
    std::uint64_t body = offset + 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      // Only the first 16 bytes are read; a longer format chunk is accepted and its rest skipped
      // by size.
      if (size < 16) return fail("format chunk too short");
      std::uint8_t fmt[16];
      if (read(body, fmt, 16) < 16) return fail("format chunk cut off");
      header.format = U16(fmt);
      header.channels = U16(fmt + 2);
      header.sampleRate = U32(fmt + 4);
      header.byteRate = U32(fmt + 8);
      header.blockAlign = U16(fmt + 12);
      header.bitsPerSample = U16(fmt + 14);
      if (header.channels == 0) return fail("format chunk says 0 channels");
      if (header.sampleRate == 0) return fail("format chunk says a sample rate of 0");
      // Decides which divisor must not be zero, matching the one DurationSeconds will use.
      bool plain = header.format == kFormatPcm || header.format == kFormatFloat ||
                   header.format == kFormatExtensible;
      if (plain && header.blockAlign == 0) return fail("format chunk says a block size of 0");
      if (!plain && header.byteRate == 0) return fail("format chunk says a byte rate of 0");
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) return fail("data chunk comes before the format chunk");
      std::uint64_t bytes = size;
      // Streamed files leave the size at its maximum; trust the file's real length then.
      if (fileSize > 0 && body + bytes > fileSize) bytes = fileSize > body ? fileSize - body : 0;
      header.dataBytes = bytes;
      return header;
    }
    // A body at 20 with size 5 puts the next chunk at 26. The 64-bit sum cannot wrap within the
    // chunk limit.
    offset = body + size + (size & 1u);  // chunks are padded to an even length
  }
  return fail("too many chunks before the data");
}

}  // namespace

double WavHeader::DurationSeconds() const {
  if (format == kFormatPcm || format == kFormatFloat || format == kFormatExtensible) {
    if (blockAlign == 0 || sampleRate == 0) return 0;
    // The integer division drops a partial last block: 176403 bytes in blocks of 4 at 44100 Hz is
    // exactly 1 second.
    return static_cast<double>(dataBytes / blockAlign) / sampleRate;
  }
  return byteRate == 0 ? 0 : static_cast<double>(dataBytes) / byteRate;
}

std::optional<WavHeader> ParseWavHeader(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                                        std::string* error) {
  ReadAt read = [&](std::uint64_t offset, std::uint8_t* dst, std::size_t n) -> std::size_t {
    // Checked first, so that the subtraction below cannot wrap.
    if (offset >= bytes.size()) return 0;
    std::size_t got = std::min<std::uint64_t>(n, bytes.size() - offset);
    std::memcpy(dst, bytes.data() + offset, got);
    return got;
  };
  return WalkChunks(read, fileSize, error);
}

std::optional<WavHeader> ReadWavHeader(const std::string& path, std::string* error) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    if (error) *error = path + ": cannot open (" + SDL_GetError() + ")";
    return std::nullopt;
  }
  // A negative size means SDL cannot tell; it is passed on as 0, which turns the clamp off.
  Sint64 size = SDL_RWsize(file);
  ReadAt read = [&](std::uint64_t offset, std::uint8_t* dst, std::size_t n) -> std::size_t {
    if (SDL_RWseek(file, static_cast<Sint64>(offset), RW_SEEK_SET) < 0) return 0;
    return SDL_RWread(file, dst, 1, n);
  };
  // Collected locally so that the path can be put in front of the reason.
  std::string why;
  auto header = WalkChunks(read, size > 0 ? static_cast<std::uint64_t>(size) : 0, &why);
  // Closed on success and failure alike, and only after the walk, since `read` uses the handle.
  SDL_RWclose(file);
  if (!header && error) *error = path + ": " + why;
  return header;
}

}  // namespace eng
