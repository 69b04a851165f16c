/*
 * Reads and writes one file without overwriting content that could not be used. Read remembers the
 * path and notes a failed read; Reject lets the caller declare the content bad. If the old file is
 * still in the way, Write first tries to move it aside and gives up when it cannot.
 */
#include "engine/platform/StoredFile.h"

#include <utility>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace eng {

StoredFile::StoredFile(StoredFileWords words, std::size_t maxBytes)
    : words_(std::move(words)), maxBytes_(maxBytes) {}

void StoredFile::Report(const std::string& message) {
  // Repeated attempts that fail in the same way log one line. A successful write clears
  // lastReport_, so the same fault is logged if it returns.
  if (message == lastReport_) return;
  lastReport_ = message;
  LogError(words_.tag + ": " + message);
}

std::optional<std::vector<std::uint8_t>> StoredFile::Read(const std::string& path) {
  path_ = path;
  unreadable_ = stuck_ = false;
  if (!FileExists(path)) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  switch (ReadFileCapped(path, maxBytes_, bytes)) {
    case ReadStatus::Ok:
      return bytes;
    case ReadStatus::CannotRead:
      unreadable_ = true;
      Report("cannot read " + path + "; " + words_.startEmpty + ", and the file will be kept as " +
             BadFilePath(path, 0) + " before anything is written over it");
      return std::nullopt;
    case ReadStatus::TooLarge:
      Reject("it is larger than " + std::to_string(maxBytes_) + " bytes");
      return std::nullopt;
  }
  return std::nullopt;
}

// Acts on the path of the latest Read, so it must follow that call.
void StoredFile::Reject(const std::string& reason) {
  SetAside(reason, false);
}

// `beforeWrite` changes only the wording of the report. On failure stuck_ stays set, which makes
// the next Write try the move again.
bool StoredFile::SetAside(const std::string& reason, bool beforeWrite) {
  std::string error;
  std::string aside = KeepBadFile(path_, false, &error);
  if (aside.empty()) {
    stuck_ = true;
    Report(path_ + (beforeWrite ? " could not be read" : " is not " + words_.kind) + " (" + reason +
           ") and cannot be kept aside (" + error + "); it will not be overwritten in " +
           "this run, " + words_.keptInMemory);
    return false;
  }
  stuck_ = false;
  if (beforeWrite)
    Report(path_ + " could not be read (" + reason + "); kept it as " + aside +
           " before writing a new one");
  else
    Report(path_ + " is not " + words_.kind + " (" + reason + "); kept it as " + aside + " and " +
           words_.startEmpty);
  return true;
}

bool StoredFile::Write(std::span<const std::uint8_t> bytes) {
  if (path_.empty()) return false;
  // If the old file has meanwhile disappeared, there is nothing to keep and the write goes ahead.
  if ((unreadable_ || stuck_) && FileExists(path_)) {
    // Another try at moving it: the fault that stopped the last one may have passed.
    if (!SetAside(unreadable_ ? "an earlier read failed" : "it is broken", unreadable_))
      return false;
  }
  unreadable_ = stuck_ = false;
  std::string error;
  if (!WriteFileAtomic(path_, bytes, &error)) {
    Report(error + "; " + words_.keptInMemory);
    return false;
  }
  lastReport_.clear();
  return true;
}

bool StoredFile::Write(const std::string& text) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace eng
