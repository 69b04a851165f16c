#pragma once

#include <cstdint>
#include <vector>

namespace synth {

// The quality music is built at: about 28 kbit/s for our mono pieces, which keeps every note's
// harmonics to 14 kHz, more than a phone's speaker plays, at 38% of the size 0.4 made (the
// sizes it was chosen from are in bench/README.md).
inline constexpr float kMusicQuality = -0.05f;

// Mono Ogg Vorbis bytes at a variable bit rate; `quality` is libvorbis's -0.1..1 (0.4 is about
// 80 kbit/s for mono music). The stream holds exactly samples.size() samples, so a loop decodes
// to its written length. Deterministic: the same samples give the same bytes.
std::vector<std::uint8_t> encodeOggVorbis(const std::vector<float>& samples, int sampleRate,
                                          float quality = 0.4f);

// Decodes an Ogg Vorbis stream to mono samples (the first channel); throws std::runtime_error.
// Encodes, decodes what came out, and if the lossy round trip overshoots `ceiling` scales the
// samples down by the overshoot (and a little more) and encodes again. Returns the bytes and the
// decoded peak; throws std::runtime_error when a few rounds cannot bring the peak under.
struct EncodedMusic {
  std::vector<std::uint8_t> bytes;
  double decodedPeak = 0;
  int rounds = 1;
};
EncodedMusic encodeOggVorbisUnder(std::vector<float> samples, int sampleRate, double ceiling,
                                  float quality = 0.4f);

std::vector<float> decodeOggVorbis(const std::vector<std::uint8_t>& bytes, int& sampleRate);

}  // namespace synth
