#pragma once
// Work that other threads (ad and store callbacks, web replies) hand to the game thread.
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
 public:
  // Any thread: queues `work` to run on the main thread during the next RunPending.
  void Post(std::function<void()> work);
  // Main thread, once per frame: runs everything posted before this call, in posting order.
  // Work posted while it runs (also by the work itself) waits for the next frame.
  void RunPending();
  // Drops queued work without running it (scene teardown in tests).
  void Clear();
  std::size_t PendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  // Reused every frame so a steady frame allocates nothing.
  std::vector<std::function<void()>> running_;
};

// The queue the app drains each frame.
MainThreadQueue& MainQueue();

}  // namespace eng
