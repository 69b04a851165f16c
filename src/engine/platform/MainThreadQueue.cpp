#include "engine/platform/MainThreadQueue.h"

namespace eng {

void MainThreadQueue::Post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

void MainThreadQueue::RunPending() {
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    running_.swap(pending_);
  }
  // Run outside the lock, so work may post more work and other threads never wait on it.
  for (auto& work : running_)
    work();
  running_.clear();
}

void MainThreadQueue::Clear() {
  std::lock_guard lock(mutex_);
  pending_.clear();
}

std::size_t MainThreadQueue::PendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

MainThreadQueue& MainQueue() {
  static MainThreadQueue queue;
  return queue;
}

}  // namespace eng
