#pragma once
// The last stage of the mix: keeps every sample under a ceiling (−1 dBFS by default) without the
// flat tops of clipping. The gain drops at once to what the loudest sample of a frame needs and
// comes back smoothly, so a burst of sounds dips the mix briefly instead of distorting it. Both
// channels share one gain, so the stereo image holds.
#include <cstddef>
#include <cstdint>

namespace eng {

class PeakLimiter {
 public:
  static constexpr double kMinusOneDb = 0.8912509381337456;

  explicit PeakLimiter(int sampleRate = 44100, double ceiling = kMinusOneDb,
                       double releaseSeconds = 0.08);

  // Interleaved 16-bit frames, in place.
  void Process(std::int16_t* samples, std::size_t frames, int channels);
  // The gain applied to the last frame (1 when nothing was loud).
  double gain() const { return ceiling_ / envelope_ < 1 ? ceiling_ / envelope_ : 1; }

 private:
  double ceiling_;
  double release_;   // how much of the envelope is kept per frame as it falls back
  double envelope_;  // the peak level followed, never below the ceiling
};

}  // namespace eng
