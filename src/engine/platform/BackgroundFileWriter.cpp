/*
 * Hands file contents to a lazily started thread through a single mutex-guarded slot: Write fills
 * it, Run empties it and writes the file, and Flush waits for both slot and thread to be idle.
 */
#include "engine/platform/BackgroundFileWriter.h"

#include <utility>

#include "engine/platform/Files.h"

namespace eng {

BackgroundFileWriter::BackgroundFileWriter(std::string path) : path_(std::move(path)) {}

BackgroundFileWriter::~BackgroundFileWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundFileWriter::Write(Contents contents) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(contents);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void BackgroundFileWriter::Flush() {
  std::unique_lock lock(mutex_);
  // Run empties the slot before it writes, so pending_ alone would let Flush return mid-write.
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

std::string BackgroundFileWriter::TakeError() {
  std::lock_guard lock(mutex_);
  return std::exchange(error_, {});
}

int BackgroundFileWriter::completedWrites() {
  std::lock_guard lock(mutex_);
  return completed_;
}

void BackgroundFileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stop_; });
    // Testing pending_ rather than stop_ lets contents handed over before destruction still get
    // written.
    if (!pending_) return;  // stopped with nothing left to write
    Contents contents = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    // Unlocked while producing and writing the text, so Write can replace pending_ without waiting
    // for the disk.
    lock.unlock();
    std::string error;
    bool ok = WriteFileAtomic(path_, contents(), &error);
    lock.lock();
    writing_ = false;
    // Failed writes count too.
    ++completed_;
    if (!ok) error_ = error.empty() ? "the write failed" : error;
    if (!pending_) idle_.notify_all();
  }
}

}  // namespace eng
