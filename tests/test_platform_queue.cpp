/*
 * Checks a queue that takes functions from any thread and runs them on the thread that calls
 * RunPending. One call stands for one frame: it runs what was waiting when it began and leaves
 * later posts for the next. The threaded test also depends on the order within each posting
 * thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/platform/MainThreadQueue.h"

namespace {

TEST(PlatformMainThreadQueue, RunsInOrderAndDefersWorkPostedWhileRunning) {
  eng::MainThreadQueue queue;
  std::vector<int> ran;
  queue.Post([&] { ran.push_back(1); });
  queue.Post([&] {
    ran.push_back(2);
    queue.Post([&] { ran.push_back(3); });
  });
  queue.RunPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "work posted during a frame must wait for the next";
  EXPECT_EQ(queue.PendingCount(), 1u);
  queue.RunPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  queue.RunPending();
  EXPECT_EQ(ran.size(), 3u) << "work runs once";
}

TEST(PlatformMainThreadQueue, WorkFromManyThreadsRunsOnceEachOnTheMainThread) {
  eng::MainThreadQueue queue;
  constexpr int kThreads = 8;
  constexpr int kPerThread = 2000;
  const auto mainThread = std::this_thread::get_id();
  int ran = 0;  // touched only by the main thread, so no atomic: a race here is the fault
  std::atomic<int> offMain{0};
  std::vector<int> lastSeen(kThreads, -1);
  bool outOfOrder = false;

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is captured by value because the loop goes on changing it while the thread runs.
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        queue.Post([&, t, i] {
          if (std::this_thread::get_id() != mainThread) offMain.fetch_add(1);
          // Starting from -1, each poster's numbers must rise, so a repeated item trips this as
          // well as a late one.
          if (i <= lastSeen[t]) outOfOrder = true;
          lastSeen[t] = i;
          ++ran;
        });
      }
    });
  }
  // Frames keep running while the other threads post.
  while (ran < kThreads * kPerThread) {
    queue.RunPending();
    std::this_thread::yield();
  }
  for (auto& p : posters)
    p.join();
  // An extra pass after all posters have ended: an item queued twice would push the count past
  // 16000.
  queue.RunPending();
  EXPECT_EQ(ran, kThreads * kPerThread);
  EXPECT_EQ(offMain.load(), 0);
  EXPECT_FALSE(outOfOrder) << "one thread's posts must run in the order it posted them";
}

TEST(PlatformMainThreadQueue, ClearDropsQueuedWork) {
  eng::MainThreadQueue queue;
  bool ran = false;
  queue.Post([&] { ran = true; });
  queue.Post({});  // an empty function is ignored, not called
  // One, not two: the empty function was never queued.
  EXPECT_EQ(queue.PendingCount(), 1u);
  queue.Clear();
  queue.RunPending();
  EXPECT_FALSE(ran);
}

}  // namespace
