#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth/Sound.h"

namespace synth {

// Every clip is rendered to this loudness (see loudnessDb), unless that would put a peak above
// the ceiling (-1 dBFS, room for a lossy encoder's overshoot); then its peak is the ceiling.
inline constexpr double kLoudnessTargetDb = -16.0;
inline constexpr double kPeakCeiling = 0.891;

// Renders to samples in -1..1 with band-limited oscillators, no offset from zero, at the common
// loudness. One-shots fade in and out over a few milliseconds so they never click; a looping song
// is exactly its written length and its end runs on into its start.
std::vector<float> renderEffect(const Effect& effect, int sampleRate);
std::vector<float> renderSong(const Song& song, int sampleRate);

// Loudness in dB of full scale: the power of the sounding 50 ms blocks (pauses and tails left
// out). -infinity for silence.
double loudnessDb(const std::vector<float>& samples, int sampleRate);

// 16-bit PCM mono WAV bytes.
std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate);

// Writes through a temporary file and a rename; throws std::runtime_error naming the file.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace synth
