// The mix's last stage: whatever piles up stays under −1 dBFS, and quiet sound passes untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/audio/PeakLimiter.h"

namespace {

constexpr int kRate = 44100;

// Interleaved stereo with both channels equal: 0.5 s at 44100 gives 22050 frames, so 44100
// samples. Process is therefore handed size() / 2 frames.
std::vector<std::int16_t> Sine(double seconds, double amplitude, double hz = 440) {
  std::vector<std::int16_t> out;
  for (int i = 0; i < int(seconds * kRate); ++i) {
    auto v = std::int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / kRate)));
    out.push_back(v);
    out.push_back(v);
  }
  return out;
}

// Widening to int first matters at −32768, whose absolute value does not fit in 16 bits. `from`
// counts samples, not frames.
int Peak(const std::vector<std::int16_t>& s, std::size_t from = 0) {
  int peak = 0;
  for (std::size_t i = from; i < s.size(); ++i)
    peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

TEST(PeakLimiter, KeepsEveryPileUpUnderTheCeilingAndLeavesQuietSoundAlone) {
  const int ceiling = int(eng::PeakLimiter::kMinusOneDb * 32768);
  struct Case {
    double amplitude;
    bool touched;
  };
  // −1 dB is about 0.891 of full scale, so 0.89 sits just below the ceiling and must come back bit
  // for bit, while 0.95 sits above it.
  for (Case c : {Case{0.5, false}, Case{0.89, false}, Case{0.95, true}, Case{1.0, true}}) {
    SCOPED_TRACE(c.amplitude);
    eng::PeakLimiter limiter(kRate);
    auto in = Sine(0.5, c.amplitude);
    auto out = in;
    limiter.Process(out.data(), out.size() / 2, 2);
    EXPECT_LE(Peak(out), ceiling + 1);
    EXPECT_EQ(out == in, !c.touched);
    if (c.touched) {
      EXPECT_GT(Peak(out), ceiling * 0.97) << "limited, not turned down";
    }
  }
}

TEST(PeakLimiter, AClippedBurstDipsTheMixBrieflyThenItComesBack) {
  eng::PeakLimiter limiter(kRate);
  auto loud = Sine(0.1, 1.0);  // as flat-topped as a 16-bit sum gets
  // Doubling happens in int, since 2 * 32767 would wrap in 16 bits, and is then clamped to flat
  // tops.
  for (auto& s : loud)
    s = std::int16_t(std::clamp(int(s) * 2, -32768, 32767));
  auto quiet = Sine(1.0, 0.5);
  limiter.Process(loud.data(), loud.size() / 2, 2);
  EXPECT_LE(Peak(loud), int(eng::PeakLimiter::kMinusOneDb * 32768) + 1);
  auto after = quiet;
  // The same limiter carries on, so the gain lowered by the burst is still in force when the quiet
  // part begins.
  limiter.Process(after.data(), after.size() / 2, 2);
  // Right after the burst the quiet part is dipped; half a second later it is itself again.
  EXPECT_LT(std::abs(int(after[2 * 100])), std::abs(int(quiet[2 * 100])) * 0.99 + 1);
  // Frame 22050 times two channels: sample 44100, half a second in.
  const std::size_t later = 2 * std::size_t(kRate / 2);
  EXPECT_NEAR(Peak(after, later), Peak(quiet, later), 2);
  EXPECT_NEAR(limiter.gain(), 1.0, 1e-3);
}

}  // namespace
