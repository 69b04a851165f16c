#pragma once
// Writes every frame's input as text lines (docs/input-format.md), so a session can be replayed
// exactly with InputReplay, or read and edited by a person.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/input/InputState.h"

namespace eng {

class InputRecorder {
 public:
  InputRecorder();

  // Streams to `path` from now on (each frame is flushed, so a crash keeps what came before it).
  // Without a file the text stays in memory, see Text().
  bool Open(const std::string& path, std::string* error);

  // Appends the changes the state saw this frame. Call after the frame's input is in.
  void Record(std::int64_t frame, const InputState& state);
  // Marks the length of the session, so a replay runs as many frames even if the last ones were
  // quiet. Called once when recording stops; closes the file.
  void Finish(std::int64_t frame);

  // Everything recorded so far when no file is open.
  const std::string& Text() const { return text_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  void Flush();

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string text_;
  std::string path_;
  bool finished_ = false;
};

}  // namespace eng
