#include "synth/Render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace synth {

namespace {

// A ramp shorter than this clicks: an attack or release of 0 still takes a millisecond.
constexpr double kShortestRamp = 0.001;

// Level of the ADSR envelope at time t (seconds since the tone started).
double envelope(const Instrument& in, double length, double t) {
  const double attack = std::max(in.attack, kShortestRamp);
  const double release = std::max(in.release, kShortestRamp);
  auto held = [&](double u) {
    if (u < attack) return u / attack;
    u -= attack;
    if (u < in.decay) return 1.0 - (1.0 - in.sustain) * (u / in.decay);
    return in.sustain;
  };
  if (t < length) return held(t);
  const double r = (t - length) / release;
  return r >= 1 ? 0.0 : held(length) * (1.0 - r);
}

// PolyBLEP: what a step of height 2 at phase 0 lacks to be band-limited, spread over the sample
// on either side of it. Adding it to a naive square or saw removes almost all of the aliasing
// that its edges would fold back under the notes.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double frequencyAt(const Tone& tone, double t) {
  double f = tone.freqStart;
  if (tone.freqEnd != tone.freqStart && tone.length > 0) {
    const double u = std::min(t / tone.length, 1.0);
    f = tone.exponentialSweep ? tone.freqStart * std::pow(tone.freqEnd / tone.freqStart, u)
                              : tone.freqStart + (tone.freqEnd - tone.freqStart) * u;
  }
  const Instrument& in = tone.instrument;
  if (in.slide != 0) {
    const double u = std::min(t / in.slideTime, 1.0);
    f *= std::pow(2.0, in.slide * (1.0 - u) / 12.0);
  }
  if (in.vibratoRate > 0 && in.vibratoDepth > 0) {
    f *= 1.0 + in.vibratoDepth * std::sin(2 * std::numbers::pi * in.vibratoRate * t);
  }
  return f;
}

// Adds one tone into `out` starting at its start sample; samples past the end wrap when
// `wrap` is set and are otherwise appended.
void addTone(const Tone& tone, int rate, std::uint32_t seed, bool wrap, std::size_t loopLength,
             std::vector<double>& out) {
  const Instrument& in = tone.instrument;
  const double duration = tone.length + in.release;
  const auto first = static_cast<std::size_t>(std::llround(tone.start * rate));
  const auto count = static_cast<std::size_t>(std::ceil(duration * rate));
  double phase = 0;
  std::uint32_t noise = seed | 1u;
  auto nextNoise = [&] {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return static_cast<double>(noise) / 2147483648.0 - 1.0;
  };
  // The noise holds one random value per period; its steps are smoothed like the square's.
  double noisePrevious = 0, noiseValue = 0, noiseNext = nextNoise();
  // Two one-pole stages, 12 dB an octave: takes the fizz off a bright pulse without dulling it.
  const double smooth =
      in.lowpass > 0 ? 1.0 - std::exp(-2 * std::numbers::pi * in.lowpass / rate) : 1.0;
  double lp1 = 0, lp2 = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double level = envelope(in, tone.length, t) * in.volume;
    // Past half the sample rate the edges cannot be smoothed; such a tone aliases regardless.
    const double dt = std::min(frequencyAt(tone, t) / rate, 0.5);
    double v = 0;
    switch (in.wave) {
      case Wave::Square: {
        // Centred on zero: a narrow pulse swings from -1 to 1 but its mean would be 2*duty-1,
        // an offset that eats headroom and thumps as each note starts and stops.
        v = (phase < in.duty ? 1.0 : -1.0) - (2.0 * in.duty - 1.0);
        double fall = phase - in.duty;
        if (fall < 0) fall += 1.0;
        v += polyBlep(phase, dt) - polyBlep(fall, dt);
        break;
      }
      case Wave::Triangle:
        // Its harmonics fall by 12 dB an octave: little is left to alias.
        v = 4.0 * std::abs(phase - 0.5) - 1.0;
        break;
      case Wave::Saw:
        v = 2.0 * phase - 1.0 - polyBlep(phase, dt);
        break;
      case Wave::Sine:
        v = std::sin(2 * std::numbers::pi * phase);
        break;
      case Wave::Noise:
        v = noiseValue;
        if (phase < dt) {
          v += 0.5 * (noiseValue - noisePrevious) * polyBlep(phase, dt);
        } else if (phase > 1.0 - dt) {
          v += 0.5 * (noiseNext - noiseValue) * polyBlep(phase, dt);
        }
        break;
    }
    if (in.lowpass > 0) {
      lp1 += smooth * (v - lp1);
      lp2 += smooth * (lp1 - lp2);
      v = lp2;
    }
    phase += dt;
    if (phase >= 1.0) {
      phase -= std::floor(phase);
      noisePrevious = noiseValue;
      noiseValue = noiseNext;
      noiseNext = nextNoise();
    }
    std::size_t index = first + i;
    if (wrap && loopLength > 0) {
      index %= loopLength;
    } else if (index >= out.size()) {
      out.resize(index + 1, 0.0);
    }
    out[index] += v * level;
  }
}

// Tones are drawn at twice the output rate and filtered down: what the smoothed edges still fold
// back then lands above the audible band, where the filter removes it.
constexpr int kOversampling = 2;

// Halves the rate through a windowed-sinc low-pass that passes up to about 17 kHz of a 44.1 kHz
// output and stops 74 dB down from 22 kHz. A loop is filtered round its seam.
std::vector<double> downsample(const std::vector<double>& in, bool loop) {
  constexpr int kTaps = 95;
  constexpr int kHalf = kTaps / 2;
  constexpr double kCutoff = 0.225;  // cycles per oversampled sample; the output's edge is 0.25
  static const std::array<double, kTaps> taps = [] {
    std::array<double, kTaps> h{};
    double sum = 0;
    for (int i = 0; i < kTaps; ++i) {
      const double n = i - kHalf;
      const double sinc =
          n == 0 ? 2 * kCutoff
                 : std::sin(2 * std::numbers::pi * kCutoff * n) / (std::numbers::pi * n);
      const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * i / (kTaps - 1)) +
                       0.08 * std::cos(4 * std::numbers::pi * i / (kTaps - 1));
      h[static_cast<std::size_t>(i)] = sinc * w;
      sum += sinc * w;
    }
    for (double& v : h)
      v /= sum;
    return h;
  }();
  const auto size = static_cast<std::ptrdiff_t>(in.size());
  std::vector<double> out((in.size() + 1) / 2);
  for (std::size_t o = 0; o < out.size(); ++o) {
    const auto centre = static_cast<std::ptrdiff_t>(2 * o);
    double acc = 0;
    for (int k = 0; k < kTaps; ++k) {
      std::ptrdiff_t j = centre + k - kHalf;
      if (j < 0 || j >= size) {
        // Only the taps that reach past either end wrap (a loop) or drop out.
        if (!loop) continue;
        j = ((j % size) + size) % size;
      }
      acc += taps[static_cast<std::size_t>(k)] * in[static_cast<std::size_t>(j)];
    }
    out[o] = acc;
  }
  return out;
}

// One-pole high-pass at about 20 Hz: takes out any offset the mix still has, far below the
// lowest bass note. A loop is filtered twice round, so the filter enters the loop in the state it
// leaves it and the seam stays continuous.
void removeOffset(std::vector<double>& mix, int rate, bool loop) {
  if (mix.empty()) return;
  const double pole = std::exp(-2 * std::numbers::pi * 20.0 / rate);
  double in = 0, out = 0;
  if (loop) {
    in = mix.back();
    for (double x : mix) {
      out = x - in + pole * out;
      in = x;
    }
  }
  for (double& x : mix) {
    out = x - in + pole * out;
    in = x;
    x = out;
  }
}

// A one-shot starts and ends at silence even where its tones do not (an attack of a millisecond,
// the filter's decay past the last tone).
void fadeEdges(std::vector<double>& mix, int rate, double fadeIn) {
  const auto in = std::min(mix.size(), static_cast<std::size_t>(fadeIn * rate));
  const auto out = std::min(mix.size(), static_cast<std::size_t>(0.005 * rate));
  for (std::size_t i = 0; i < in; ++i)
    mix[i] *= static_cast<double>(i) / static_cast<double>(in);
  for (std::size_t i = 0; i < out; ++i)
    mix[mix.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
}

// `fadeIn` is seconds: effects keep their snap (1 ms); a one-shot piece of music, which goes
// through Vorbis, starts over 5 ms, as the encoder smears a steeper start into a click.
std::vector<float> finish(const std::vector<double>& oversampled, int rate, bool loop,
                          double fadeIn) {
  std::vector<double> mix = downsample(oversampled, loop);
  removeOffset(mix, rate, loop);
  if (!loop) fadeEdges(mix, rate, fadeIn);
  std::vector<float> out(mix.begin(), mix.end());
  const double level = loudnessDb(out, rate);
  double peak = 0;
  for (double s : mix)
    peak = std::max(peak, std::abs(s));
  if (peak == 0 || !std::isfinite(level)) return out;
  // Every clip plays at one loudness, unless its peaks would pass the ceiling first.
  const double gain =
      std::min(std::pow(10.0, (kLoudnessTargetDb - level) / 20.0), kPeakCeiling / peak);
  for (std::size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<float>(mix[i] * gain);
  return out;
}

}  // namespace

double loudnessDb(const std::vector<float>& samples, int sampleRate) {
  // Mean power of 50 ms blocks, gated like a broadcast loudness meter: blocks under -70 dB are
  // silence, then blocks 10 dB under the mean of the rest are pauses and tails. So a short
  // effect is as loud as a held one, and a tune's rests do not make it quieter.
  const std::size_t block = std::max<std::size_t>(1, static_cast<std::size_t>(0.05 * sampleRate));
  std::vector<double> powers;
  for (std::size_t start = 0; start < samples.size(); start += block) {
    const std::size_t end = std::min(samples.size(), start + block);
    double sum = 0;
    for (std::size_t i = start; i < end; ++i)
      sum += static_cast<double>(samples[i]) * samples[i];
    powers.push_back(sum / static_cast<double>(end - start));
  }
  auto gatedMean = [&](double floor) {
    double sum = 0;
    int count = 0;
    for (double p : powers) {
      if (p <= floor) continue;
      sum += p;
      ++count;
    }
    return count ? sum / count : 0.0;
  };
  const double ungated = gatedMean(1e-7);
  if (ungated == 0) return -std::numeric_limits<double>::infinity();
  return 10 * std::log10(gatedMean(ungated * 0.1));
}

std::vector<float> renderEffect(const Effect& effect, int sampleRate) {
  std::vector<double> mix;
  std::uint32_t seed = 0x9e3779b9u;
  for (const Tone& tone : effect.tones)
    addTone(tone, sampleRate * kOversampling, seed++, false, 0, mix);
  return finish(mix, sampleRate, false, 0.001);
}

std::vector<float> renderSong(const Song& song, int sampleRate) {
  const auto length =
      static_cast<std::size_t>(std::llround(song.length * sampleRate)) * kOversampling;
  std::vector<double> mix(length, 0.0);
  std::uint32_t seed = 0x2545f491u;
  for (const Tone& tone : song.tones)
    addTone(tone, sampleRate * kOversampling, seed++, song.loop, length, mix);
  return finish(mix, sampleRate, song.loop, 0.005);
}

std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(44 + samples.size() * 2);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  // Byte by byte: GCC 12 at -O2 misreads a four-byte insert into the reserved vector as an
  // overflow.
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(t[i]));
  };
  const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  tag("RIFF");
  u32(36 + dataSize);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(sampleRate));
  u32(static_cast<std::uint32_t>(sampleRate) * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataSize);
  for (float s : samples) {
    const double clamped = std::clamp(static_cast<double>(s), -1.0, 1.0);
    const auto v = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
    u16(static_cast<std::uint16_t>(v));
  }
  return bytes;
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) throw std::runtime_error(path + ": cannot write");
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) throw std::runtime_error(path + ": cannot write (" + ec.message() + ")");
}

}  // namespace synth
