#pragma once
// Keeps a file up to date from a thread of its own, so the frame that changes what the file
// should hold never waits on the disk. Each write is crash-safe (WriteFileAtomic). Contents
// handed over while a write runs replace one another: only the newest is written next, so a
// burst of changes costs one write, not one each.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace eng {

class BackgroundFileWriter {
 public:
  // Makes the file's text; runs on the writer's thread, so it must own what it reads.
  using Contents = std::function<std::string()>;

  explicit BackgroundFileWriter(std::string path);
  // Writes what is still pending, then stops the thread.
  ~BackgroundFileWriter();
  BackgroundFileWriter(const BackgroundFileWriter&) = delete;
  BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

  void Write(Contents contents);
  // Waits until everything handed over is on disk (or has failed).
  void Flush();
  // The reason the newest failed write gave, once; empty when none failed since the last call.
  std::string TakeError();
  int completedWrites();

  const std::string& path() const { return path_; }

 private:
  void Run();

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<Contents> pending_;
  bool writing_ = false;
  bool stop_ = false;
  int completed_ = 0;
  std::string error_;
  std::thread thread_;  // started by the first write
};

}  // namespace eng
