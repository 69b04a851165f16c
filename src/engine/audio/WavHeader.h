#pragma once
// What the engine needs to know about a WAV file without decoding it: its format and length.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace eng {

struct WavHeader {
  std::uint16_t format = 0;  // 1 PCM, 3 float, 0xFFFE extensible, others compressed
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t byteRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint64_t dataBytes = 0;  // size of the sample data, clamped to what the file holds

  double DurationSeconds() const;
};

// Parses a WAV file held in memory. Only the bytes up to the data chunk's header are needed: the
// data itself may be cut off, its length is taken from the header (and clamped to `fileSize`
// when that is known, i.e. not 0). On failure returns nothing and sets `error` to the reason.
std::optional<WavHeader> ParseWavHeader(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                                        std::string* error);

// Reads the header of a WAV file through SDL_RWops (so it also works inside an Android package),
// skipping over the sample data. `error` gets "<path>: <what is wrong>".
std::optional<WavHeader> ReadWavHeader(const std::string& path, std::string* error);

}  // namespace eng
