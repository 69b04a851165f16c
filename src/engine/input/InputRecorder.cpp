/*
 * Turns each frame's input events into lines of text, gathered in one buffer that is either
 * streamed to a file or kept in memory. Record adds a line for each event and ends with Flush,
 * which empties the buffer only if a file is open. Finish adds the closing line, closes the file
 * and turns later Record and Finish calls into no-ops.
 */
#include "engine/input/InputRecorder.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace eng {
namespace {

constexpr const char* kHeader =
    "# Tidelark input recording (format: docs/input-format.md)\n"
    "# <frame> down|up <key> | touch down|move <id> <x> <y> | touch up <id> | focus lost|gained"
    " | end\n";

void AppendNumber(std::string& out, std::int64_t value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion always
  // fits and its error code needs no check.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

// Shortest text that reads back to the very same float.
void AppendNumber(std::string& out, float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

}  // namespace

InputRecorder::InputRecorder() {
  text_.reserve(4096);
  text_ = kHeader;
}

bool InputRecorder::Open(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = path + ": cannot write the input recording (" + std::strerror(errno) + ")";
    return false;
  }
  file_.reset(f);
  path_ = path;
  // Writes out the header from the constructor, along with anything recorded before the file was
  // opened.
  Flush();
  return true;
}

void InputRecorder::Flush() {
  if (!file_) return;
  if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), file_.get());
  std::fflush(file_.get());
  text_.clear();
}

void InputRecorder::Record(std::int64_t frame, const InputState& state) {
  if (finished_ || state.FrameEvents().empty()) return;
  for (const InputEvent& e : state.FrameEvents()) {
    AppendNumber(text_, frame);
    switch (e.type) {
      case InputEvent::Type::KeyDown:
      case InputEvent::Type::KeyUp:
        text_ += e.type == InputEvent::Type::KeyDown ? " down " : " up ";
        text_ += KeyName(e.key);
        break;
      case InputEvent::Type::PointerDown:
      case InputEvent::Type::PointerMove:
        text_ += e.type == InputEvent::Type::PointerDown ? " touch down " : " touch move ";
        // The cast picks the integer overload; a plain int would convert equally well to
        // std::int64_t and float, and the call would be ambiguous.
        AppendNumber(text_, static_cast<std::int64_t>(e.pointer));
        text_ += ' ';
        AppendNumber(text_, e.position.x);
        text_ += ' ';
        AppendNumber(text_, e.position.y);
        break;
      case InputEvent::Type::PointerUp:
        text_ += " touch up ";
        AppendNumber(text_, static_cast<std::int64_t>(e.pointer));
        break;
      case InputEvent::Type::FocusLost:
        text_ += " focus lost";
        break;
      case InputEvent::Type::FocusGained:
        text_ += " focus gained";
        break;
    }
    text_ += '\n';
  }
  Flush();
}

void InputRecorder::Finish(std::int64_t frame) {
  if (finished_) return;
  AppendNumber(text_, frame);
  text_ += " end\n";
  Flush();
  file_.reset();
  finished_ = true;
}

}  // namespace eng
