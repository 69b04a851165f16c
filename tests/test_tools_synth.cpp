/*
 * Checks the synth library by measuring what it renders, as well as by comparing parsed values.
 * Effect and song texts are parsed into timed tones, rendered to float samples, and in some tests
 * encoded to WAV or Ogg Vorbis and decoded again. The helpers powerAt, mean and peak turn a sample
 * buffer into one figure that can be held against a bound, while expectError ties a parse error to
 * its line. Song tests lean on loops: the length must be exact and the tail must wrap, or the seam
 * would be heard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "synth/Render.h"
#include "synth/Sound.h"
#include "synth/SynthError.h"
#include "synth/Vorbis.h"

namespace {

// Power at one frequency (Goertzel), as a fraction of a full-scale sine's.
double powerAt(const std::vector<float>& x, double hz, int rate) {
  // The recurrence below acts as a resonator tuned to w, the angle the wanted frequency advances
  // per sample. Its last two states are enough to give the power without storing a spectrum.
  const double w = 2 * std::numbers::pi * hz / rate;
  double s1 = 0, s2 = 0;
  for (float v : x) {
    const double s0 = v + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // A sine of amplitude A that fits a whole number of cycles leaves a squared magnitude of (A * n
  // / 2) squared, so the factor 4 / (n * n) brings it to A squared: full scale gives 1, half scale
  // 0.25. With a partial cycle, power leaks in from other frequencies. The buffer must not be
  // empty, or this divides by zero.
  const double n = static_cast<double>(x.size());
  return (s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) * 4 / (n * n);
}

// The 0.0 start value makes the sum run in double; a float sum would lose small offsets in long
// clips. An empty buffer gives NaN, which fails the comparisons made with it.
double mean(const std::vector<float>& x) {
  return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}

double peak(const std::vector<float>& x) {
  double p = 0;
  for (float v : x)
    p = std::max(p, static_cast<double>(std::abs(v)));
  return p;
}

// Takes SynthError alone; any other exception escapes to the test. The line is compared exactly,
// the message by a fragment, so wording around the fragment may change freely.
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
  // The octave number belongs to the letter, not to the sounding pitch: Cb4 is a semitone below C4
  // and so equals B3. C#4 and Db4 must meet at one frequency, as equal temperament has no separate
  // sharps and flats.
  const Case cases[] = {{"A4", 440.0},     {"A3", 220.0},    {"C4", 261.6256}, {"C#4", 277.1826},
                        {"Db4", 277.1826}, {"B3", 246.9417}, {"Cb4", 246.9417}};
  for (const Case& c : cases) {
    double hz = 0;
    ASSERT_TRUE(synth::noteFrequency(c.name, hz)) << c.name;
    EXPECT_NEAR(hz, c.hz, 0.01) << c.name;
  }
  double hz = 0;
  // C9 is well formed but beyond the accepted range, which includes at least C8, played further
  // down. The others lack an octave, carry surplus characters or use a letter that is no note.
  for (const char* bad : {"H4", "C", "C#", "C9", "C44", "Cx4", ""}) {
    EXPECT_FALSE(synth::noteFrequency(bad, hz)) << bad;
  }
}

TEST(ToolsSynth, EffectLayersCopyThePreviousTone) {
  // 'tone' opens a second layer that starts as a copy of the first, keeping wave and volume. A
  // 'freq' with one value sets both ends, so the copied sweep up to 600 is replaced by a steady
  // 900, while the first layer keeps its own.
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
  // Rests take time but add no tone, so two rounds of the riff give four tones and the E4 makes
  // five. One round lasts 0.25 + 0.25 + 0.75 = 1.25 s, which puts the E4 at 2.5 s; its tied half
  // and quarter last 1.5 s and end the song at 4.0 s.
  ASSERT_EQ(song.tones.size(), 5u);
  EXPECT_DOUBLE_EQ(song.tones[1].start, 0.25) << "a note without a length keeps the last one";
  EXPECT_DOUBLE_EQ(song.tones[2].start, 1.25) << "the dotted quarter rest lasts 0.75 s";
  EXPECT_DOUBLE_EQ(song.tones[4].start, 2.5);
  EXPECT_DOUBLE_EQ(song.tones[4].length, 1.5);
  EXPECT_DOUBLE_EQ(song.length, 4.0);
  EXPECT_NEAR(song.tones[3].freqStart, 293.66, 0.01) << "'#' inside a note is not a comment";
}

TEST(ToolsSynth, LoopingSongKeepsItsExactLengthAndWrapsTails) {
  // At one beat a second the half rest fills 0 to 2 s and the A4 2 to 4 s. The release would run
  // on to 4.5 s, so in a loop it lands on the opening rest, where nothing else sounds.
  const char* text = "tempo 60\nloop on\nvoice a\nrelease 0.5\nplay r/2 A4/2\n";
  const auto song = synth::parseSong(text, "t.song");
  const auto samples = synth::renderSong(song, 22050);
  ASSERT_EQ(samples.size(), 4u * 22050) << "a loop is exactly its written length";
  double head = 0;
  // 2205 samples are the first 0.1 s, well inside the wrapped release. A sum above 1.0 asks for a
  // mean level of about 0.00045, more than rounding noise could give.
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
  // The 0.1 s length and the 0.1 s release after it make 0.2 s, or 8820 samples.
  EXPECT_EQ(samples.size(), static_cast<std::size_t>(std::ceil(0.2 * 44100)));
  EXPECT_LE(peak(samples), synth::kPeakCeiling + 1e-6)
      << "two full-volume layers are scaled down instead of clipping";
  EXPECT_GT(peak(samples), 0.1);

  const auto wav = synth::encodeWav(samples, 44100);
  // A 44-byte header and two bytes a sample give 44 + 17640 = 17684 bytes. The size is asserted
  // first because the checks below index into the header, whose numbers are little-endian: 44100
  // is 0xAC44, stored as 0x44 then 0xAC.
  ASSERT_EQ(wav.size(), 44 + samples.size() * 2);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(wav[22], 1) << "mono";
  EXPECT_EQ(wav[24] | (wav[25] << 8), 44100 & 0xffff);
  EXPECT_EQ(wav[34], 16) << "16-bit";
}

TEST(ToolsSynth, PulsesAndSawsAreBandLimited) {
  // A 3 kHz tone at 44.1 kHz: every harmonic past the 7th would fold back onto a frequency of
  // the form 3000k +- 2100 Hz, between the true harmonics.
  for (const char* wave : {"wave square\nduty 0.25\n", "wave square\nduty 0.5\n", "wave saw\n"}) {
    const auto fx = synth::parseEffect(
        std::string(wave) + "freq 3000\nlength 0.5\nattack 0.01\nsustain 1\nvolume 1\n", "t.sfx");
    const auto x = synth::renderEffect(fx, 44100);
    // Skipping 2205 samples (0.05 s) leaves the attack behind, and 17640 samples are 0.4 s of
    // steady tone. That holds exactly 1200 cycles of 3 kHz and whole cycles of the alias
    // frequencies too, so the strong harmonics do not leak into the powers measured there.
    const std::vector<float> held(x.begin() + 2205, x.begin() + 2205 + 17640);
    const double fundamental = powerAt(held, 3000, 44100);
    // Harmonic 8 lies at 24000 Hz and would fold to 44100 - 24000 = 20100; harmonics 9 to 13 would
    // give the rest of the list, down to 5100. The bound of -60 dB is a millionth of the
    // fundamental's power.
    for (double alias : {5100.0, 8100.0, 11100.0, 14100.0, 17100.0, 20100.0}) {
      EXPECT_LT(10 * std::log10(powerAt(held, alias, 44100) / fundamental), -60)
          << wave << "folds a harmonic back to " << alias << " Hz";
    }
    // Without this check, a renderer that put out a bare sine would pass the alias test. In ideal
    // form all three waves have a third harmonic with a ninth of the fundamental's power, about
    // 0.11, so the bound leaves ample room.
    EXPECT_GT(powerAt(held, 9000, 44100) / fundamental, 0.005) << wave << "keeps its harmonics";
  }
}

TEST(ToolsSynth, ClipsAreCentredAtOneLoudnessAndStartAndEndSilent) {
  struct Case {
    const char* what;
    const char* text;
  };
  // A narrow pulse, a quiet tone and hard edges (no attack, no release) that would click.
  const Case cases[] = {
      {"narrow pulse", "wave square\nduty 0.125\nfreq 220\nlength 0.3\nvolume 1\n"},
      {"quiet sine", "wave sine\nfreq 440\nlength 0.2\nvolume 0.02\n"},
      {"hard edges", "wave square\nduty 0.25\nfreq 97\nattack 0\nrelease 0\nlength 0.12\n"},
      {"noise", "wave noise\nfreq 6000\nlength 0.2\nrelease 0\nvolume 0.3\n"},
  };
  for (const Case& c : cases) {
    const auto x = synth::renderEffect(synth::parseEffect(c.text, "t.sfx"), 44100);
    // A plain pulse between -1 and 1 with duty 0.125 would average 0.125 - 0.875 = -0.75, so the
    // narrow pulse fails here unless the offset is removed.
    EXPECT_LT(std::abs(mean(x)), 2e-3) << c.what << " is off centre";
    EXPECT_LE(peak(x), synth::kPeakCeiling + 1e-6) << c.what;
    // Volumes from 0.02 to 1 must land on one loudness, so a clip's volume setting does not decide
    // how loud it ends up; it counts as the balance between layers.
    EXPECT_NEAR(synth::loudnessDb(x, 44100), synth::kLoudnessTargetDb, 0.1) << c.what;
    EXPECT_EQ(x.front(), 0.0f) << c.what << " starts with a click";
    EXPECT_LT(std::abs(x.back()), 1e-3) << c.what << " stops with a click";
  }
  // A 3 ms blip in 50 ms of silence cannot reach the common loudness without passing the
  // ceiling: the ceiling wins.
  const auto spike = synth::renderEffect(
      synth::parseEffect("wave sine\nfreq 1000\nlength 0.002\nattack 0.0005\nrelease 0.001\n"
                         "tone\nvolume 0\nlength 0.05\n",
                         "t.sfx"),
      44100);
  EXPECT_NEAR(peak(spike), synth::kPeakCeiling, 1e-6);
}

TEST(ToolsSynth, LoopSeamSoundsLikeTheLoopPlayedOnThrough) {
  // A pulse held across the seam, with its tail wrapping: the seam of the one-bar loop must be
  // what the middle of the same bar played twice is.
  const char* once = "tempo 60\nloop on\nvoice a\nduty 0.125\nrelease 0.3\nplay r/4 C3/2. G2/4\n";
  const char* twice =
      "tempo 60\nloop on\nvoice a\nduty 0.125\nrelease 0.3\nplay r/4 C3/2. G2/4 r/4 C3/2. G2/4\n";
  // The bar lasts 1 + 3 + 1 = 5 s, or 110250 samples. The last G2 releases into the opening rest:
  // by wrapping in the short loop, by plain playing on at 5 s in the long one.
  const auto a = synth::renderSong(synth::parseSong(once, "t.song"), 22050);
  const auto b = synth::renderSong(synth::parseSong(twice, "t.song"), 22050);
  ASSERT_EQ(b.size(), 2 * a.size());
  double worst = 0;
  // The first comparison walks forward from the start of the short loop and from the middle of the
  // long one; the second walks backward from the same two points. Together they cover 256 samples,
  // about 12 ms, on each side of the seam. The samples are compared directly, so a difference in
  // overall gain between the renders would show as well.
  for (std::size_t i = 0; i < 256; ++i) {
    worst = std::max(worst, static_cast<double>(std::abs(a[i] - b[a.size() + i])));
    worst =
        std::max(worst, static_cast<double>(std::abs(a[a.size() - 1 - i] - b[a.size() - 1 - i])));
  }
  EXPECT_LT(worst, 2e-3) << "the seam differs from the loop played on through";
  EXPECT_LT(std::abs(mean(a)), 1e-3);
}

TEST(ToolsSynth, VorbisKeepsTheExactLengthAndTheSound) {
  const auto song = synth::parseSong(
      "tempo 140\nloop on\nvoice a\nduty 0.25\nplay C4/8 E4 G4 C5 G4/4 E4\n", "t.song");
  // Four eighths and two quarters at 140 beats a minute make 75600 samples. As 16-bit PCM that is
  // 151200 bytes, so the stream has to stay under 30240.
  const auto samples = synth::renderSong(song, 44100);
  const auto ogg = synth::encodeOggVorbis(samples, 44100);
  EXPECT_EQ(std::memcmp(ogg.data(), "OggS", 4), 0);
  EXPECT_LT(ogg.size(), samples.size() * 2 / 5) << "far smaller than 16-bit PCM";
  // An Ogg stream carries a serial number in its pages, so a random or time-based one would
  // already make two encodings of the same samples differ.
  EXPECT_EQ(synth::encodeOggVorbis(samples, 44100), ogg) << "a build gives the same bytes";
  int rate = 0;
  const auto decoded = synth::decodeOggVorbis(ogg, rate);
  EXPECT_EQ(rate, 44100);
  ASSERT_EQ(decoded.size(), samples.size()) << "no padding, so the loop keeps its length";
  // The error is taken sample by sample, so a decoded stream shifted in time fails as surely as a
  // distorted one. At -20 dB the error may hold at most a hundredth of the sound's power.
  double error = 0, power = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    error += (decoded[i] - samples[i]) * (decoded[i] - samples[i]);
    power += samples[i] * samples[i];
  }
  EXPECT_LT(10 * std::log10(error / power), -20) << "the decoded sound is the rendered one";
  EXPECT_THROW(synth::decodeOggVorbis({'R', 'I', 'F', 'F'}, rate), std::runtime_error);
}

TEST(ToolsSynth, MusicDecodesUnderTheCeiling) {
  const auto song = synth::parseSong(
      "tempo 120\nloop on\nvoice a\nduty 0.125\nplay C3/4 G3 C4 G4\nvoice b\nwave noise\n"
      "volume 0.3\nplay C8/4 C8 C8 C8\n",
      "t.song");
  const auto samples = synth::renderSong(song, 44100);
  int rate = 0;
  auto peakOf = [](const std::vector<float>& x) {
    double p = 0;
    for (float v : x)
      p = std::max(p, static_cast<double>(std::abs(v)));
    return p;
  };
  const double plainPeak =
      peakOf(synth::decodeOggVorbis(synth::encodeOggVorbis(samples, 44100), rate));
  // A ceiling just under what the first round decodes to: the piece must be scaled back.
  const double ceiling = plainPeak * 0.95;
  // Lossy coding changes the peak, so the ceiling can be checked only on decoded samples, and a
  // scaled piece has to be encoded and decoded anew. Here the first round overshoots by about 5
  // percent, which forces at least a second.
  const auto music = synth::encodeOggVorbisUnder(samples, 44100, ceiling);
  EXPECT_GE(music.rounds, 2);
  const auto decoded = synth::decodeOggVorbis(music.bytes, rate);
  EXPECT_EQ(peakOf(decoded), music.decodedPeak) << "the peak reported is the stream's own";
  EXPECT_LE(music.decodedPeak, ceiling);
  EXPECT_GT(music.decodedPeak, ceiling * 0.9) << "scaled by about the overshoot, not more";
  EXPECT_EQ(decoded.size(), samples.size());

  // Equal bytes show that no gain was applied, not even one close to 1. This relies on the plain
  // stream decoding to a peak of at most 1.0.
  const auto open = synth::encodeOggVorbisUnder(samples, 44100, 1.0);
  EXPECT_EQ(open.rounds, 1) << "a piece under the ceiling is encoded once, as it is";
  EXPECT_EQ(open.bytes, synth::encodeOggVorbis(samples, 44100));
}

TEST(ToolsSynth, LowpassSoftensTheTopOfAVoice) {
  // The power of the sample-to-sample steps weighs the top of the band: a low-passed lead keeps
  // its notes (the same loudness after rendering) with far less fizz.
  auto steps = [](const std::string& extra) {
    const auto song = synth::parseSong(
        "tempo 120\nloop on\nvoice a\nduty 0.25\n" + extra + "play A4/4 C5 E5 A5\n", "t.song");
    const auto x = synth::renderSong(song, 44100);
    // Between neighbouring samples a sine of amplitude A steps by up to 2 * A * sin(pi * hz /
    // rate): about 0.42 A at 3000 Hz and 0.83 A at 6000 Hz. Squared, an octave up weighs nearly
    // four times as much, so lost highs show clearly.
    double power = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
      power += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    return power;
  };
  const double open = steps("");
  EXPECT_LT(steps("lowpass 3000\n"), open * 0.25);
  EXPECT_GT(steps("lowpass 18000\n"), open * 0.7) << "a cut-off above the band changes little";
  EXPECT_THROW(synth::parseSong("voice a\nlowpass 5\n", "t.song"), synth::SynthError);
}

TEST(ToolsSynth, ALoopingSongsVoicesAllReachItsEnd) {
  // A second section added to some voices and not others would leave them silent at the seam.
  const std::string two = "tempo 120\nloop on\nvoice a\nplay C4/1 D4/1\nvoice b\nplay E4/1\n";
  // A whole note is four beats, so voice a lasts 8 and voice b 4. ADD_FAILURE, unlike FAIL,
  // records the failure without returning from the test, so the one-shot check below runs either
  // way.
  try {
    synth::parseSong(two, "t.song");
    ADD_FAILURE() << "a voice shorter than the loop was accepted";
  } catch (const synth::SynthError& e) {
    EXPECT_NE(std::string(e.what()).find("voice 'b' lasts 4 beats and the loop 8"),
              std::string::npos)
        << e.what();
  }
  EXPECT_NO_THROW(
      synth::parseSong("tempo 120\nloop off\nvoice a\nplay C4/1 D4/1\nvoice b\n"
                       "play E4/1\n",
                       "t.song"))
      << "a one-shot may end its voices where it likes";
}

}  // namespace
