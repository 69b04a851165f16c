#pragma once
// The schedule of the window's game steps: a fixed 60 Hz on the wall clock, whatever the display
// refreshes at. The loop asks how many steps are due, runs them, shows one frame if any ran, and
// otherwise sleeps until the next step is due: so a frame is never shown twice, a display slower
// than 60 Hz gets several steps per frame, and without vsync nothing spins.
//
// The rate slows the game clock (a slower game for players who ask for it): at 0.6 the steps come
// 36 times a real second, each still the same fixed step, so play is the same step for step and
// only arrives more slowly.
//
// FrameSchedule adds the pictures: while steps come at least as often as the display refreshes,
// one picture follows each step, as above. While they come more slowly (a slowed game, a 90 or
// 120 Hz display) a picture is drawn at every refresh, between the last two steps.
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
  Clock::duration step() const { return step_; }
  // How far `now` is from the last step towards the next one, 0..1 (1 when behind).
  float Alpha(Clock::time_point now) const {
    auto left = next_ - now;
    if (left <= Clock::duration::zero()) return 1;
    if (left >= step_) return 0;
    return 1 - float(double(left.count()) / double(step_.count()));
  }
  void SleepUntilNextStep() const { std::this_thread::sleep_until(next_); }

 private:
  Clock::duration baseStep_;
  Clock::duration step_;
  Clock::time_point next_;
  double rate_ = 1.0;
};

class FrameSchedule {
 public:
  using Clock = FramePacer::Clock;
  // Steps this much shorter than a refresh still count as one a refresh (a 59.94 Hz display).
  static constexpr int kRefreshSlackPercent = 2;

  FrameSchedule(Clock::duration step, Clock::duration refresh, Clock::time_point start)
      : steps_(step, start), refresh_(refresh), nextPicture_(start) {}

  FramePacer& steps() { return steps_; }
  // The display's refresh period (a display may change it, or the window move to another one).
  void SetRefresh(Clock::duration refresh) {
    if (refresh > Clock::duration::zero()) refresh_ = refresh;
  }
  // Whether pictures are drawn between steps: only when steps come slower than refreshes.
  bool Between() const { return steps_.step() * 100 > refresh_ * (100 + kRefreshSlackPercent); }

  struct Picture {
    bool draw = false;
    float alpha = 1;  // how far between the last two steps it is drawn
  };
  // After the steps of a pass (`stepped`: at least one ran): whether a picture is drawn now.
  Picture PictureAt(Clock::time_point now, bool stepped) {
    if (!Between()) return {stepped, 1};
    if (now < nextPicture_) return {};
    // A present late by more than a refresh starts the schedule again instead of racing it; one
    // late by less is made at once (vsync, where it works, holds it to the display).
    nextPicture_ += refresh_;
    if (nextPicture_ + refresh_ < now) nextPicture_ = now + refresh_;
    return {true, steps_.Alpha(now)};
  }
  // When the loop has something to do next: the next step, or also the next picture.
  Clock::time_point Wake() const {
    return Between() ? std::min(steps_.NextStep(), nextPicture_) : steps_.NextStep();
  }

 private:
  FramePacer steps_;
  Clock::duration refresh_;
  Clock::time_point nextPicture_;
};

}  // namespace eng
