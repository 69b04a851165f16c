#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "synth/Render.h"
#include "synth/Sound.h"
#include "synth/SynthError.h"

namespace {

template <typename Fn>
void expectError(Fn fn, int line, const std::string& text) {
  try {
    fn();
    FAIL() << "expected an error containing '" << text << "'";
  } catch (const synth::SynthError& e) {
    EXPECT_EQ(e.line(), line) << e.what();
    EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
  }
}

TEST(ToolsSynth, NoteNamesGiveEqualTemperedPitches) {
  struct Case {
    const char* name;
    double hz;
  };
  const Case cases[] = {{"A4", 440.0},     {"A3", 220.0},    {"C4", 261.6256}, {"C#4", 277.1826},
                        {"Db4", 277.1826}, {"B3", 246.9417}, {"Cb4", 246.9417}};
  for (const Case& c : cases) {
    double hz = 0;
    ASSERT_TRUE(synth::noteFrequency(c.name, hz)) << c.name;
    EXPECT_NEAR(hz, c.hz, 0.01) << c.name;
  }
  double hz = 0;
  for (const char* bad : {"H4", "C", "C#", "C9", "C44", "Cx4", ""}) {
    EXPECT_FALSE(synth::noteFrequency(bad, hz)) << bad;
  }
}

TEST(ToolsSynth, EffectLayersCopyThePreviousTone) {
  const auto fx = synth::parseEffect(
      "wave triangle\nfreq 300 600\nlength 0.2\nvolume 0.4\ntone\nat 0.1\nfreq 900\n", "t.sfx");
  ASSERT_EQ(fx.tones.size(), 2u);
  EXPECT_EQ(fx.tones[1].instrument.wave, synth::Wave::Triangle);
  EXPECT_DOUBLE_EQ(fx.tones[1].instrument.volume, 0.4);
  EXPECT_DOUBLE_EQ(fx.tones[1].start, 0.1);
  EXPECT_DOUBLE_EQ(fx.tones[1].freqStart, 900);
  EXPECT_DOUBLE_EQ(fx.tones[1].freqEnd, 900);
  EXPECT_DOUBLE_EQ(fx.tones[0].freqEnd, 600);
}

TEST(ToolsSynth, ParameterErrorsNameTheLine) {
  struct Case {
    bool song;
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {false, "wave square\nwave organ\n", 2, "unknown wave 'organ'"},
      {false, "\nduty 1.5\n", 2, "outside"},
      {false, "volume loud\n", 1, "not a number"},
      {false, "attack\n", 1, "attack SECONDS"},
      {false, "colour red\n", 1, "unknown setting"},
      {true, "tempo 120\nwave square\n", 2, "needs a 'voice NAME'"},
      {true, "voice a\nplay C4/4 H4/4\n", 2, "'H4/4' is not a note"},
      {true, "voice a\nplay C4/5\n", 2, "bad note length"},
      {true, "voice a\n\nplay @chorus\n", 3, "unknown pattern 'chorus'"},
      {true, "pattern p @p\nvoice a\nplay @p\n", 1, "nest too deep"},
      {true, "voice a\nplay C4/4\ntempo 90\n", 3, "before the first notes"},
      {true, "tempo 120 # no notes\n", 0, "no notes"},
  };
  for (const Case& c : cases) {
    if (c.song) {
      expectError([&] { synth::parseSong(c.text, "bad.song"); }, c.line, c.message);
    } else {
      expectError([&] { synth::parseEffect(c.text, "bad.sfx"); }, c.line, c.message);
    }
  }
}

TEST(ToolsSynth, SongTimingFollowsTempoLengthsAndPatterns) {
  // At 120 beats a minute a quarter lasts 0.5 s.
  const auto song = synth::parseSong(
      "tempo 120\npattern riff C4/8 D4 r/4.\nvoice a\nplay @riff*2 E4/2+4 # tied\n", "t.song");
  ASSERT_EQ(song.tones.size(), 5u);
  EXPECT_DOUBLE_EQ(song.tones[1].start, 0.25) << "a note without a length keeps the last one";
  EXPECT_DOUBLE_EQ(song.tones[2].start, 1.25) << "the dotted quarter rest lasts 0.75 s";
  EXPECT_DOUBLE_EQ(song.tones[4].start, 2.5);
  EXPECT_DOUBLE_EQ(song.tones[4].length, 1.5);
  EXPECT_DOUBLE_EQ(song.length, 4.0);
  EXPECT_NEAR(song.tones[3].freqStart, 293.66, 0.01) << "'#' inside a note is not a comment";
}

TEST(ToolsSynth, LoopingSongKeepsItsExactLengthAndWrapsTails) {
  const char* text = "tempo 60\nloop on\nvoice a\nrelease 0.5\nplay r/2 A4/2\n";
  const auto song = synth::parseSong(text, "t.song");
  const auto samples = synth::renderSong(song, 22050);
  ASSERT_EQ(samples.size(), 4u * 22050) << "a loop is exactly its written length";
  double head = 0;
  for (int i = 0; i < 2205; ++i)
    head += std::abs(samples[static_cast<std::size_t>(i)]);
  EXPECT_GT(head, 1.0) << "the release tail past the end sounds at the loop start";

  auto once = song;
  once.loop = false;
  EXPECT_GT(synth::renderSong(once, 22050).size(), 4u * 22050) << "a one-shot keeps its tail";
}

TEST(ToolsSynth, EffectRendersWithinRangeAndEncodesPcmWav) {
  const auto fx = synth::parseEffect(
      "wave square\nfreq 440\nlength 0.1\nrelease 0.1\nvolume 1\n"
      "tone\nwave noise\nvolume 1\n",
      "t.sfx");
  const auto samples = synth::renderEffect(fx, 44100);
  EXPECT_EQ(samples.size(), static_cast<std::size_t>(std::ceil(0.2 * 44100)));
  float peak = 0;
  for (float s : samples)
    peak = std::max(peak, std::abs(s));
  EXPECT_LE(peak, 0.981f) << "two full-volume layers are scaled down instead of clipping";
  EXPECT_GT(peak, 0.5f);

  const auto wav = synth::encodeWav(samples, 44100);
  ASSERT_EQ(wav.size(), 44 + samples.size() * 2);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(wav[22], 1) << "mono";
  EXPECT_EQ(wav[24] | (wav[25] << 8), 44100 & 0xffff);
  EXPECT_EQ(wav[34], 16) << "16-bit";
}

}  // namespace
