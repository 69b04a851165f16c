#pragma once
// One file the game keeps in the data folder (the save, the records, a ghost): its capped read,
// the setting aside of a copy it cannot use, its crash-safe write, and a log that says each
// problem once, in the words of that kind of file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

// How one kind of file speaks in the log: "save: …/save.ovk is not a save file (why); kept it as
// …/save.ovk.bad and starting without a save".
struct StoredFileWords {
  std::string tag;           // "save"
  std::string kind;          // "a save file"
  std::string startEmpty;    // "starting without a save"
  std::string keptInMemory;  // "progress is kept only until the game closes"
};

class StoredFile {
 public:
  StoredFile(StoredFileWords words, std::size_t maxBytes);

  // The file's bytes, or nothing when there is none or it cannot be used. A file larger than the
  // cap is set aside. A file that could not be read (an I/O error, not its content) is left where
  // it is, and set aside by the first Write, so that neither it nor what the run stores is lost.
  std::optional<std::vector<std::uint8_t>> Read(const std::string& path);
  // The bytes Read gave are not this kind of file: sets the file aside, numbered (path.bad,
  // path.bad.1, …), and says why.
  void Reject(const std::string& reason);
  // Replaces the file with `bytes` (WriteFileAtomic). A file that could not be read, or that was
  // broken and could not be moved, is first set aside; when that fails nothing is written, so
  // the player's file is never overwritten unseen. False (said in the log once) when the bytes
  // did not reach the disk.
  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(const std::string& text);

  // Logs "tag: message", unless it is the message logged last.
  void Report(const std::string& message);
  // The next problem is logged even if it repeats the last one.
  void ForgetReported() { lastReport_.clear(); }

  const std::string& path() const { return path_; }

 private:
  bool SetAside(const std::string& reason, bool beforeWrite);

  StoredFileWords words_;
  std::size_t maxBytes_;
  std::string path_;
  bool unreadable_ = false;  // the file may be fine: keep it before anything is written over it
  bool stuck_ = false;       // the file must be kept and could not be moved: write nothing
  std::string lastReport_;
};

}  // namespace eng
