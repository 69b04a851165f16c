/*
 * Each co_await stores in the coroutine's promise what it waits for, and Ready later checks that
 * record against the clock and frame count it is given. Suspending schedules nothing, so a
 * sequence moves on only when its owner polls Ready and then calls Resume.
 */
#include "engine/core/Sequence.h"

#include "engine/core/Time.h"

namespace eng {

bool Sequence::Ready(double time, std::uint64_t frame) const {
  if (Done()) return false;
  const promise_type& p = handle_.promise();
  switch (p.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::Seconds:
      return time >= p.resumeAt;
    case WaitKind::Frame:
      return frame > p.resumeAfterFrame;
    case WaitKind::Until:
      // The frame test comes first, so the predicate is not called again in the frame that
      // suspended it.
      return frame > p.resumeAfterFrame && (!p.until || p.until());
  }
  return true;
}

void WaitSeconds::await_suspend(Sequence::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::Seconds;
  // A small tolerance keeps 0.1 s made of frame steps from landing one frame late.
  p.resumeAt = Time::time() + static_cast<double>(seconds) - 1e-6;
}

void WaitFrame::await_suspend(Sequence::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::Frame;
  p.resumeAfterFrame = Time::frameCount();
}

void WaitUntil::await_suspend(Sequence::Handle h) {
  auto& p = h.promise();
  p.wait = WaitKind::Until;
  p.resumeAfterFrame = Time::frameCount();
  p.until = std::move(predicate);
}

}  // namespace eng
