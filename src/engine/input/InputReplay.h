#pragma once
// Plays back an input recording (docs/input-format.md) into an InputState, frame by frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputState.h"

namespace eng {

class InputReplay {
 public:
  // Reads and checks the whole file. On a bad line returns false with
  // "<path>:<line>: <what is wrong>" in `error`.
  bool LoadFile(const std::string& path, std::string* error);
  // The same for text in memory; `sourceName` stands in for the path in messages.
  bool Parse(std::string_view text, std::string_view sourceName, std::string* error);

  // Applies every event up to and including `frame` that has not been applied yet. Call after
  // InputState::BeginFrame, in place of the devices.
  void Apply(std::int64_t frame, InputState& state);

  // The frame of the "end" line, else of the last event; -1 for an empty recording.
  std::int64_t EndFrame() const { return endFrame_; }
  bool Finished(std::int64_t frame) const { return frame > endFrame_; }
  std::size_t EventCount() const { return events_.size(); }

 private:
  struct Timed {
    std::int64_t frame;
    InputEvent event;
  };
  std::vector<Timed> events_;
  std::size_t next_ = 0;
  std::int64_t endFrame_ = -1;
};

}  // namespace eng
