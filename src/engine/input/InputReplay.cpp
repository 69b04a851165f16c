/*
 * Reads a text recording into a list of events stamped with frame numbers, then feeds them to an
 * InputState as the frames go by. Parse checks the whole text before anything is played and keeps
 * nothing of a recording with a bad line. Apply walks the list with a cursor that moves only
 * forward, so asking for an earlier frame replays nothing; parsing again sets the cursor back to
 * the start.
 */
#include "engine/input/InputReplay.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/platform/Files.h"

namespace eng {
namespace {

// Up to 6 whitespace-separated words of one line, comment removed.
struct Words {
  // One slot more than the longest valid line, "<frame> touch down <id> <x> <y>", needs, so a
  // surplus word is still caught and can be named in the error.
  std::array<std::string_view, 7> word{};
  std::size_t count = 0;  // 7 means "more than 6"
};

Words Split(std::string_view line) {
  Words w;
  std::size_t i = 0;
  while (i < line.size() && w.count < w.word.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
    // Blanks at the end of a line get here with start at the line's end, and must not count as a
    // word.
    if (i > start) w.word[w.count++] = line.substr(start, i - start);
  }
  return w;
}

template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  // from_chars stops at the first character it cannot use, so "12x" would read as 12; requiring it
  // to reach the end of the word rejects that. Values too large for the type fail through the
  // error code.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool InputReplay::LoadFile(const std::string& path, std::string* error) {
  auto text = ReadFileText(path);
  if (!text) {
    if (error) *error = path + ": cannot read the input file";
    return false;
  }
  return Parse(*text, path, error);
}

bool InputReplay::Parse(std::string_view text, std::string_view sourceName, std::string* error) {
  events_.clear();
  next_ = 0;
  endFrame_ = -1;
  std::int64_t lastFrame = 0;
  bool ended = false;
  // Which touches are down, to catch a move or lift of a touch that never went down.
  std::vector<int> down;

  std::size_t lineNo = 0;
  std::size_t pos = 0;
  // A last line without a newline sets pos to size + 1, which ends the loop. After a final newline
  // pos equals size, and one more empty line is read and skipped.
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Windows line ends leave a carriage return, which would otherwise stick to the last word and
    // spoil a key name or number.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Words w = Split(line);
    if (w.count == 0) continue;

    // Drops what was parsed so far, so a failed load leaves an empty replay with EndFrame() at -1.
    auto fail = [&](const std::string& why) {
      if (error) *error = std::string(sourceName) + ":" + std::to_string(lineNo) + ": " + why;
      events_.clear();
      endFrame_ = -1;
      return false;
    };
    std::int64_t frame = 0;
    if (!ParseNumber(w.word[0], frame) || frame < 0)
      return fail("'" + std::string(w.word[0]) + "' is not a frame number (0 or more)");
    // Equal frames are fine, as several events may fall in one frame. Apply relies on this order,
    // since it stops at the first event that lies ahead.
    if (frame < lastFrame)
      return fail("frame " + std::to_string(frame) + " comes after frame " +
                  std::to_string(lastFrame) + "; lines must be in frame order");
    if (ended) return fail("nothing may follow the end line");
    lastFrame = frame;
    if (w.count < 2) return fail("a frame number needs an event after it");
    std::string_view verb = w.word[1];

    InputEvent e;
    std::size_t expected = 0;
    if (verb == "down" || verb == "up") {
      expected = 3;
      if (w.count < 3) return fail("'" + std::string(verb) + "' needs a key name");
      e.type = verb == "down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
      e.key = KeyFromName(w.word[2]);
      if (e.key == Key::None)
        return fail("unknown key '" + std::string(w.word[2]) +
                    "' (keys: Left Right Up Down, A to Z, 0 to 9, Space Escape Enter Back)");
    } else if (verb == "touch") {
      std::string_view phase = w.count > 2 ? w.word[2] : std::string_view{};
      bool withPosition = phase == "down" || phase == "move";
      if (!withPosition && phase != "up")
        return fail("'touch' needs down, move or up, not '" + std::string(phase) + "'");
      expected = withPosition ? 6 : 4;
      if (w.count < expected)
        return fail(withPosition ? "'touch " + std::string(phase) + "' needs an id, x and y"
                                 : "'touch up' needs an id");
      if (!ParseNumber(w.word[3], e.pointer) || e.pointer < 0)
        return fail("'" + std::string(w.word[3]) + "' is not a touch id (0 or more)");
      if (withPosition) {
        // from_chars also accepts "inf" and "nan", hence the separate check for finite values.
        if (!ParseNumber(w.word[4], e.position.x) || !ParseNumber(w.word[5], e.position.y) ||
            !std::isfinite(e.position.x) || !std::isfinite(e.position.y))
          return fail("touch position '" + std::string(w.word[4]) + " " + std::string(w.word[5]) +
                      "' is not two numbers");
      }
      bool isDown = std::find(down.begin(), down.end(), e.pointer) != down.end();
      std::string id = std::to_string(e.pointer);
      if (phase == "down") {
        if (isDown) return fail("touch " + id + " is already down");
        if (down.size() == InputState::kMaxPointers)
          return fail("more than " + std::to_string(InputState::kMaxPointers) +
                      " touches down at once");
        down.push_back(e.pointer);
        e.type = InputEvent::Type::PointerDown;
      } else {
        if (!isDown) return fail("touch " + id + " is not down");
        e.type = phase == "move" ? InputEvent::Type::PointerMove : InputEvent::Type::PointerUp;
        if (phase == "up") std::erase(down, e.pointer);
      }
    } else if (verb == "focus") {
      expected = 3;
      std::string_view what = w.count > 2 ? w.word[2] : std::string_view{};
      if (what != "lost" && what != "gained")
        return fail("'focus' needs lost or gained, not '" + std::string(what) + "'");
      e.type = what == "lost" ? InputEvent::Type::FocusLost : InputEvent::Type::FocusGained;
      if (what == "lost") down.clear();  // losing focus lifts every touch
    } else if (verb == "end") {
      expected = 2;
    } else {
      return fail("unknown event '" + std::string(verb) +
                  "' (expected down, up, touch, focus or end)");
    }
    // The index is that of the first surplus word: "5 down A B" has 4 words where 3 are expected,
    // so word[3], "B", is named.
    if (w.count > expected) return fail("unexpected '" + std::string(w.word[expected]) + "'");
    if (verb == "end") {
      ended = true;
    } else {
      events_.push_back({frame, e});
    }
    // The end line counts here too: "10 down A" followed by "50 end" stores one event but gives an
    // end frame of 50.
    endFrame_ = frame;
  }
  return true;
}

void InputReplay::Apply(std::int64_t frame, InputState& state) {
  // Comparing with <= lets events of a skipped frame still arrive, late but in order.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    state.Apply(events_[next_].event, InputState::kReplaySource);
    ++next_;
  }
}

}  // namespace eng
