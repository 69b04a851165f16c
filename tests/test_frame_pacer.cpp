// The window's step schedule against displays of different refresh rates, on a simulated clock:
// the game steps at exactly 60 Hz and no frame is shown without a step.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/FramePacer.h"

namespace {

using Clock = eng::FramePacer::Clock;
using std::chrono::duration_cast;
using Seconds = std::chrono::duration<double>;

struct PacedRun {
  long steps = 0;
  long presents = 0;
};

// Plays `seconds` of the loop. A present waits for the next refresh of a `refreshHz` display
// (0: no vsync, the present returns at once); a step costs `stepCost`; a sleep wakes a little late.
PacedRun Simulate(double refreshHz, double seconds, Seconds stepCost) {
  const auto step = duration_cast<Clock::duration>(Seconds(1.0 / 60));
  const Clock::time_point start{};
  eng::FramePacer pacer(step, start);
  Clock::time_point now = start;
  const Clock::time_point end = start + duration_cast<Clock::duration>(Seconds(seconds));
  PacedRun run;
  while (now < end) {
    int due = pacer.StepsDue(now);
    run.steps += due;
    now += duration_cast<Clock::duration>(stepCost * due);
    if (due > 0) {
      ++run.presents;
      if (refreshHz > 0) {
        double t = Seconds(now - start).count();
        double vblank = (std::floor(t * refreshHz) + 1) / refreshHz;
        now = start + duration_cast<Clock::duration>(Seconds(vblank));
      }
    } else {
      now = std::max(now, pacer.NextStep()) + std::chrono::microseconds(80);
    }
  }
  return run;
}

TEST(FramePacer, StepsStayAt60HzAndFramesAtMostOnePerStep) {
  struct Case {
    const char* display;
    double refreshHz;
    long presentsPerSecond;  // what the display can show of 60 steps a second
  };
  const Case cases[] = {
      {"30 Hz", 30, 30},
      {"60 Hz", 60, 60},
      {"144 Hz", 144, 60},
      {"vsync off or broken", 0, 60},
  };
  const double seconds = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    PacedRun run = Simulate(c.refreshHz, seconds, std::chrono::microseconds(400));
    EXPECT_NEAR(run.steps, 600, 1) << "the game must step at 60 Hz";
    EXPECT_LE(run.presents, run.steps) << "a frame shown twice";
    EXPECT_NEAR(run.presents, c.presentsPerSecond * seconds, c.presentsPerSecond * seconds * 0.02);
  }
}

TEST(FramePacer, SlowStepsCatchUpInBurstsAndAStallIsNotRaced) {
  // Steps that take 20 ms cannot keep 60 Hz: the loop shows a frame after at most 4 steps.
  PacedRun slow = Simulate(0, 5, std::chrono::milliseconds(20));
  EXPECT_GE(slow.presents * eng::FramePacer::kMaxCatchUp, slow.steps);
  EXPECT_LT(slow.steps, 300);

  const auto step = duration_cast<Clock::duration>(Seconds(1.0 / 60));
  eng::FramePacer pacer(step, Clock::time_point{});
  Clock::time_point late = Clock::time_point{} + std::chrono::seconds(3);
  EXPECT_EQ(pacer.StepsDue(late), eng::FramePacer::kMaxCatchUp);
  EXPECT_EQ(pacer.StepsDue(late), 1) << "after a 3 s stall the schedule starts again from now";
  EXPECT_EQ(pacer.StepsDue(late), 0);
  EXPECT_EQ(pacer.NextStep(), late + step);
}

// The window loop with pictures: what each shown picture draws, on a simulated clock.
struct Shown {
  double game;  // the game time drawn, in steps: between the last two steps by the alpha
  float alpha;
};

std::vector<Shown> PlaySchedule(double rate, double refreshHz, bool vsync, double seconds) {
  const auto step = duration_cast<Clock::duration>(Seconds(1.0 / 60));
  const auto refresh = duration_cast<Clock::duration>(Seconds(1.0 / refreshHz));
  const Clock::time_point start{};
  eng::FrameSchedule schedule(step, refresh, start);
  schedule.steps().SetRate(rate);
  Clock::time_point now = start;
  const Clock::time_point end = start + duration_cast<Clock::duration>(Seconds(seconds));
  long steps = 0;
  std::vector<Shown> shown;
  while (now < end) {
    int due = schedule.steps().StepsDue(now);
    steps += due;
    now += std::chrono::microseconds(400) * due;
    eng::FrameSchedule::Picture picture = schedule.PictureAt(now, due > 0);
    if (picture.draw) {
      shown.push_back({double(steps - 1) + picture.alpha, picture.alpha});
      now += std::chrono::milliseconds(1);  // drawing
      if (vsync) {
        double t = Seconds(now - start).count();
        now = start +
              duration_cast<Clock::duration>(Seconds((std::floor(t * refreshHz) + 1) / refreshHz));
      }
    } else {
      now = std::max(now, schedule.Wake()) + std::chrono::microseconds(80);
    }
  }
  return shown;
}

TEST(FrameSchedule, SlowStepsAreDrawnBetweenAtEveryRefresh) {
  struct Case {
    const char* what;
    double rate;
    double refreshHz;
    bool vsync;
  };
  const Case cases[] = {
      {"60 % on 60 Hz", 0.6, 60, true},
      {"80 % on 60 Hz", 0.8, 60, true},
      {"100 % on 120 Hz", 1.0, 120, true},
      {"100 % on 90 Hz", 1.0, 90, true},
      {"60 % on 60 Hz, vsync broken", 0.6, 60, false},
  };
  const double seconds = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Shown> shown = PlaySchedule(c.rate, c.refreshHz, c.vsync, seconds);
    // One picture a refresh, never more.
    EXPECT_NEAR(double(shown.size()), c.refreshHz * seconds, 2);
    // Each picture moves the game on by the same share of a step (no 2, 2, 1 rhythm), and the
    // alphas walk the way between two steps.
    const double perPicture = 60 * c.rate / c.refreshHz;
    float lowest = 1, highest = 0;
    for (size_t i = 5; i < shown.size(); ++i) {
      EXPECT_NEAR(shown[i].game - shown[i - 1].game, perPicture, 0.08) << "picture " << i;
      lowest = std::min(lowest, shown[i].alpha);
      highest = std::max(highest, shown[i].alpha);
    }
    EXPECT_LT(lowest, 0.1f);
    EXPECT_GT(highest - lowest, 0.95 - perPicture);
  }
}

TEST(FrameSchedule, StepsAtTheRefreshRateShowEachStepOnce) {
  // A 59.94 Hz display counts as 60: one picture after each step, of the step itself.
  for (double hz : {60.0, 59.94, 50.0}) {
    SCOPED_TRACE(hz);
    std::vector<Shown> shown = PlaySchedule(1.0, hz, true, 5);
    ASSERT_FALSE(shown.empty());
    for (size_t i = 1; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].alpha, 1.0f);
      EXPECT_GE(shown[i].game - shown[i - 1].game, 1.0) << "a step shown twice";
    }
  }
}

}  // namespace
