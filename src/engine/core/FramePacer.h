#pragma once
// The schedule of the window's game steps: a fixed 60 Hz on the wall clock, whatever the display
// refreshes at. The loop asks how many steps are due, runs them, shows one frame if any ran, and
// otherwise sleeps until the next step is due: so a frame is never shown twice, a display slower
// than 60 Hz gets several steps per frame, and without vsync nothing spins.
#include <algorithm>
#include <chrono>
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

  FramePacer(Clock::duration step, Clock::time_point start) : step_(step), next_(start) {}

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
  Clock::duration step_;
  Clock::time_point next_;
};

}  // namespace eng
