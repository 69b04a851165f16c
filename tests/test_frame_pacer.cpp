// The window's step schedule against displays of different refresh rates, on a simulated clock:
// the game steps at exactly 60 Hz and no frame is shown without a step.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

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

}  // namespace
