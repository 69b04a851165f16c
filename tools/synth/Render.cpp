#include "synth/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace synth {

namespace {

// Level of the ADSR envelope at time t (seconds since the tone started).
double envelope(const Instrument& in, double length, double t) {
  auto held = [&](double u) {
    if (u < in.attack) return u / in.attack;
    u -= in.attack;
    if (u < in.decay) return 1.0 - (1.0 - in.sustain) * (u / in.decay);
    return in.sustain;
  };
  if (t < length) return held(t);
  if (in.release <= 0) return 0.0;
  const double r = (t - length) / in.release;
  return r >= 1 ? 0.0 : held(length) * (1.0 - r);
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
  double noiseValue = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double level = envelope(in, tone.length, t) * in.volume;
    double v = 0;
    switch (in.wave) {
      case Wave::Square:
        v = phase < in.duty ? 1.0 : -1.0;
        break;
      case Wave::Triangle:
        v = 4.0 * std::abs(phase - 0.5) - 1.0;
        break;
      case Wave::Saw:
        v = 2.0 * phase - 1.0;
        break;
      case Wave::Sine:
        v = std::sin(2 * std::numbers::pi * phase);
        break;
      case Wave::Noise:
        v = noiseValue;
        break;
    }
    phase += frequencyAt(tone, t) / rate;
    if (phase >= 1.0) {
      phase -= std::floor(phase);
      // The noise holds one random value per period, so its "frequency" sets how bright it is.
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      noiseValue = static_cast<double>(noise) / 2147483648.0 - 1.0;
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

std::vector<float> finish(const std::vector<double>& mix) {
  double peak = 0;
  for (double s : mix)
    peak = std::max(peak, std::abs(s));
  const double gain = peak > 0.98 ? 0.98 / peak : 1.0;
  std::vector<float> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<float>(mix[i] * gain);
  return out;
}

}  // namespace

std::vector<float> renderEffect(const Effect& effect, int sampleRate) {
  std::vector<double> mix;
  std::uint32_t seed = 0x9e3779b9u;
  for (const Tone& tone : effect.tones)
    addTone(tone, sampleRate, seed++, false, 0, mix);
  return finish(mix);
}

std::vector<float> renderSong(const Song& song, int sampleRate) {
  const auto length = static_cast<std::size_t>(std::llround(song.length * sampleRate));
  std::vector<double> mix(length, 0.0);
  std::uint32_t seed = 0x2545f491u;
  for (const Tone& tone : song.tones)
    addTone(tone, sampleRate, seed++, song.loop, length, mix);
  return finish(mix);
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
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(t[i]));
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
