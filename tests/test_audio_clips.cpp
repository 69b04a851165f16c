// Every clip the build renders, as a player hears it: centred, at one loudness, never clipping,
// silent at the ends of one-shots, and music that loops without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "engine/audio/WavHeader.h"
#include "synth/Render.h"
#include "synth/Sound.h"
#include "synth/Vorbis.h"

namespace {

namespace fs = std::filesystem;

// Checks the built audio clips by decoding them and measuring the samples. Sources() lists the
// sound descriptions in the source assets, Built() maps a description to the file the build should
// have made from it, and Decode() turns that file into floats and hands back its sample rate. The
// tests then measure offset, peak, loudness, ends and loop seam. They share no state, but they
// need the assets built beforehand, since nothing here renders a clip.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const fs::path& path) {
  auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Samples of a built clip: 16-bit mono WAV or Ogg Vorbis.
std::vector<float> Decode(const fs::path& path, int& rate) {
  // On a bad WAV header `rate` keeps the caller's value and the result is empty, which the
  // callers' size assertions turn into a failure.
  const auto bytes = ReadBytes(path);
  if (path.extension() == ".ogg") return synth::decodeOggVorbis(bytes, rate);
  std::string error;
  const auto header = eng::ParseWavHeader(bytes, bytes.size(), &error);
  EXPECT_TRUE(header) << path << ": " << error;
  if (!header) return {};
  EXPECT_EQ(header->format, 1);
  EXPECT_EQ(header->channels, 1);
  EXPECT_EQ(header->bitsPerSample, 16);
  rate = static_cast<int>(header->sampleRate);
  std::vector<float> out(header->dataBytes / 2);
  // Counts back from the end of the file, so the data chunk has to be the last one.
  const std::uint8_t* data = bytes.data() + bytes.size() - header->dataBytes;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Low byte first; the cast restores the sign: bytes FF FF make 0xFFFF, which becomes -1.
    const auto v = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    out[i] = static_cast<float>(v) / 32767.0f;
  }
  return out;
}

struct Source {
  fs::path path;
  bool song = false;
};

std::vector<Source> Sources() {
  std::vector<Source> out;
  for (const auto& entry : fs::directory_iterator(fs::path(TIDELARK_SOURCE_ASSETS) / "sound")) {
    const auto ext = entry.path().extension();
    if (ext == ".sfx" || ext == ".song") out.push_back({entry.path(), ext == ".song"});
  }
  // A directory is listed in no set order; sorting makes runs and their failures comparable.
  std::sort(out.begin(), out.end(),
            [](const Source& a, const Source& b) { return a.path < b.path; });
  return out;
}

fs::path Built(const Source& source) {
  return fs::path(TIDELARK_BUILT_ASSETS) / "audio" /
         (source.path.stem().string() + (source.song ? ".ogg" : ".wav"));
}

TEST(AudioClips, EverySoundIsBuiltMusicAsVorbisEffectsAsWav) {
  const auto sources = Sources();
  // An empty folder would let the loops in these tests pass without checking a clip.
  ASSERT_GE(sources.size(), 10u);
  for (const Source& s : sources) {
    EXPECT_TRUE(fs::exists(Built(s))) << Built(s) << " was not built";
    const auto other = fs::path(Built(s)).replace_extension(s.song ? ".wav" : ".ogg");
    EXPECT_FALSE(fs::exists(other)) << other << " is left over and could be played instead";
  }
}

TEST(AudioClips, EveryClipIsCentredUnclippedAndAtOneLoudness) {
  for (const Source& s : Sources()) {
    const fs::path path = Built(s);
    int rate = 0;
    const auto x = Decode(path, rate);
    ASSERT_FALSE(x.empty()) << path;
    // The start value 0.0 makes the sum a double; an int 0 would cut the fraction off at each
    // step.
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    double peak = 0;
    for (float v : x)
      peak = std::max(peak, static_cast<double>(std::abs(v)));
    EXPECT_LT(std::abs(mean), 2e-3) << path << ": mean sample " << mean << " (an offset)";
    // Music is checked as it decodes: the synth scales a piece back if Vorbis overshoots.
    EXPECT_LE(peak, synth::kPeakCeiling + 1e-4) << path << " passes -1 dBFS";
    const double loudness = synth::loudnessDb(x, rate);
    // A spiky clip can reach the peak ceiling before it reaches the loudness target. Such a clip
    // may be quieter than the target, but not 0.5 dB or more louder.
    const bool atCeiling = peak > synth::kPeakCeiling * 0.9;
    EXPECT_TRUE(std::abs(loudness - synth::kLoudnessTargetDb) < 0.5 ||
                (atCeiling && loudness < synth::kLoudnessTargetDb))
        << path << ": " << loudness << " dB, the clips play at " << synth::kLoudnessTargetDb;
  }
}

TEST(AudioClips, OneShotsStartAndEndSilentAndLoopsMeetAtTheSeam) {
  for (const Source& s : Sources()) {
    const fs::path path = Built(s);
    int rate = 0;
    const auto x = Decode(path, rate);
    ASSERT_GT(x.size(), 2u) << path;
    bool loop = false;
    if (s.song) {
      const auto song = synth::parseSong(ReadText(s.path), s.path.string());
      loop = song.loop;
      if (loop) {
        // The length is in seconds: 1.5 s at 44100 Hz must give 66150 samples, as padding would be
        // heard as a gap at the seam.
        EXPECT_EQ(x.size(), static_cast<std::size_t>(std::llround(song.length * rate)))
            << path << ": a loop must decode to exactly its written length";
      }
    }
    if (!loop) {
      EXPECT_LT(std::abs(x.front()), 0.01) << path << " starts with a click";
      EXPECT_LT(std::abs(x.back()), 0.01) << path << " stops with a click";
      continue;
    }
    // The step from the last sample to the first is one like the music takes anywhere else.
    std::vector<float> steps(x.size() - 1);
    for (std::size_t i = 1; i < x.size(); ++i)
      steps[i - 1] = std::abs(x[i] - x[i - 1]);
    // Puts just the 99th percentile in its sorted place, which is cheaper than a full sort: of
    // 1000 steps, index 990.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const float typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(x.front() - x.back()), typical)
        << path << ": the loop jumps at its seam (more than 99% of its steps)";
  }
}

}  // namespace
