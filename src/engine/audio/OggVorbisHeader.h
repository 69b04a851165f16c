#pragma once
// What the engine needs to know about an Ogg Vorbis file without decoding it: its rate and length.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace eng {

struct OggVorbisHeader {
  std::uint8_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint64_t frames = 0;  // sample frames, from the granule position of the stream's last page

  double DurationSeconds() const {
    return sampleRate ? static_cast<double>(frames) / sampleRate : 0;
  }
};

// The longest an Ogg page can be: the tail of a file this long holds its last page whole.
inline constexpr std::size_t kOggMaxPageBytes = 27 + 255 + 255 * 255;

// Parses the first page (`head`, the file's first bytes) and the last page (`tail`, its last
// kOggMaxPageBytes or fewer; for a short file both may be the whole file). On failure returns
// nothing and sets `error` to the reason.
std::optional<OggVorbisHeader> ParseOggVorbisHeader(std::span<const std::uint8_t> head,
                                                    std::span<const std::uint8_t> tail,
                                                    std::string* error);

// Reads the two ends of an Ogg Vorbis file through SDL_RWops (so it also works inside an Android
// package). `error` gets "<path>: <what is wrong>".
std::optional<OggVorbisHeader> ReadOggVorbisHeader(const std::string& path, std::string* error);

}  // namespace eng
