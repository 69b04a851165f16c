#pragma once
// The schedule of the window's game steps: a fixed 60 Hz on the wall clock, whatever the display
// refreshes at. The loop asks how many steps are due, runs them, shows one frame if any ran, and
// otherwise sleeps until the next step is due: so a frame is never shown twice, a display slower
// than 60 Hz gets several steps per frame, and without vsync nothing spins.
//
// The rate slows the game clock (a slower game for players who ask for it): at 0.6 the steps come
// 36 times a real second, each still the same fixed step, so play is the same step for step and
// only arrives more slowly.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace eng {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // Steps run at most before a frame is shown again, so a slow machine still shows frames.
  static constexpr int kMaxCatchUp = 4;
  // Behind by more than this many steps (a debugger, a dragged window), the schedule restarts
  // from now instead of racing to catch up.
  static constexpr int kMaxLag = 8;

  // The slowest rate taken; anything lower (or not a number) would all but stop the game.
  static constexpr double kMinRate = 0.1;

  FramePacer(Clock::duration step, Clock::time_point start)
      : baseStep_(step), step_(step), next_(start) {}

  // Game time per real time, from kMinRate to 1 (values outside are clamped, NaN counts as 1).
  // The step already scheduled keeps its time; the ones after it follow the new rate.
  void SetRate(double rate) {
    if (!(rate >= kMinRate)) rate = std::isnan(rate) ? 1.0 : kMinRate;
    rate = std::min(rate, 1.0);
    if (rate == rate_) return;
    rate_ = rate;
    step_ = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, Clock::period>(double(baseStep_.count()) / rate));
  }
  double rate() const { return rate_; }

  // How many steps are due at `now` (0..kMaxCatchUp); the schedule moves on by that many.
  int StepsDue(Clock::time_point now) {
    if (now < next_) return 0;
    auto behind = (now - next_) / step_ + 1;
    int due = static_cast<int>(std::min<decltype(behind)>(behind, kMaxCatchUp));
    next_ += step_ * due;
    if (now > next_ + step_ * kMaxLag) next_ = now;
    return due;
  }
  // When the next step is due.
  Clock::time_point NextStep() const { return next_; }
  void SleepUntilNextStep() const { std::this_thread::sleep_until(next_); }

 private:
  Clock::duration baseStep_;
  Clock::duration step_;
  Clock::time_point next_;
  double rate_ = 1.0;
};

}  // namespace eng
