#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth/Sound.h"

namespace synth {

// Renders to samples in -1..1. Peaks above 0.98 are scaled down so nothing clips.
std::vector<float> renderEffect(const Effect& effect, int sampleRate);
std::vector<float> renderSong(const Song& song, int sampleRate);

// 16-bit PCM mono WAV bytes.
std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate);

// Writes through a temporary file and a rename; throws std::runtime_error naming the file.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace synth
