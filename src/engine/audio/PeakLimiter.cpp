/*
 * Keeps one peak envelope across calls: a frame either raises it at once or lets it sink
 * exponentially toward the ceiling, and the ceiling divided by the envelope scales the frame's
 * channels alike.
 */
#include "engine/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {

PeakLimiter::PeakLimiter(int sampleRate, double ceiling, double releaseSeconds)
    : ceiling_(std::clamp(ceiling, 0.01, 1.0)),
      release_(std::exp(-1.0 / (std::max(releaseSeconds, 0.001) * std::max(sampleRate, 1)))),
      envelope_(ceiling_) {}

void PeakLimiter::Process(std::int16_t* samples, std::size_t frames, int channels) {
  if (channels <= 0) return;
  const double full = 32768.0;
  for (std::size_t f = 0; f < frames; ++f) {
    std::int16_t* frame = samples + f * std::size_t(channels);
    int loudest = 0;
    // Widened to int before abs, so -32768 counts as 32768 instead of overflowing.
    for (int c = 0; c < channels; ++c)
      loudest = std::max(loudest, std::abs(int(frame[c])));
    const double peak = loudest / full;
    // Instant attack: the gain for this frame already covers its own peak.
    envelope_ = std::max({peak, ceiling_, envelope_ * release_ + ceiling_ * (1 - release_)});
    if (envelope_ <= ceiling_) continue;
    // With the default ceiling, a lone 32767 gets a gain near 0.891 and comes out as 29205.
    const double g = ceiling_ / envelope_;
    for (int c = 0; c < channels; ++c)
      frame[c] = static_cast<std::int16_t>(std::lround(frame[c] * g));
  }
}

}  // namespace eng
