/*
 * Translates between key values and their text names, in both directions, from a single table. The
 * enum value is the index into that table: KeyName reads the entry directly, and KeyFromName
 * searches for the entry and turns its position back into a key. The two agree for each key as
 * long as the table follows the order of the enum. Nothing here changes at run time, and neither
 * function reports an error: a value or name that is not in the table comes out as None.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>

namespace eng {
namespace {

// Entries must stand in exactly the order of the enum in Key.h, because position is the only link
// between them: None is 0, Left is 1, A is 5, Digit0 is 31 and Space is 41. A key added in the
// middle of the enum needs its name at the same place here, or the names after it shift to the
// wrong keys. Digits are plain "0" to "9", and pad keys carry a Pad prefix, which keeps "A" on the
// keyboard apart from "PadA". No two entries may be equal when case is ignored, since the search
// returns the first match.
constexpr std::array<std::string_view, kKeyCount> kNames = {"None",
                                                            "Left",
                                                            "Right",
                                                            "Up",
                                                            "Down",
                                                            "A",
                                                            "B",
                                                            "C",
                                                            "D",
                                                            "E",
                                                            "F",
                                                            "G",
                                                            "H",
                                                            "I",
                                                            "J",
                                                            "K",
                                                            "L",
                                                            "M",
                                                            "N",
                                                            "O",
                                                            "P",
                                                            "Q",
                                                            "R",
                                                            "S",
                                                            "T",
                                                            "U",
                                                            "V",
                                                            "W",
                                                            "X",
                                                            "Y",
                                                            "Z",
                                                            "0",
                                                            "1",
                                                            "2",
                                                            "3",
                                                            "4",
                                                            "5",
                                                            "6",
                                                            "7",
                                                            "8",
                                                            "9",
                                                            "Space",
                                                            "Escape",
                                                            "Enter",
                                                            "Back",
                                                            "F1",
                                                            "F2",
                                                            "F3",
                                                            "F4",
                                                            "F5",
                                                            "F6",
                                                            "F7",
                                                            "F8",
                                                            "F9",
                                                            "F10",
                                                            "F11",
                                                            "F12",
                                                            "Tab",
                                                            "LeftShift",
                                                            "RightShift",
                                                            "LeftCtrl",
                                                            "RightCtrl",
                                                            "LeftAlt",
                                                            "RightAlt",
                                                            "Minus",
                                                            "Equals",
                                                            "LeftBracket",
                                                            "RightBracket",
                                                            "Backslash",
                                                            "Semicolon",
                                                            "Apostrophe",
                                                            "Grave",
                                                            "Comma",
                                                            "Period",
                                                            "Slash",
                                                            "Insert",
                                                            "Delete",
                                                            "Home",
                                                            "End",
                                                            "PageUp",
                                                            "PageDown",
                                                            "Keypad0",
                                                            "Keypad1",
                                                            "Keypad2",
                                                            "Keypad3",
                                                            "Keypad4",
                                                            "Keypad5",
                                                            "Keypad6",
                                                            "Keypad7",
                                                            "Keypad8",
                                                            "Keypad9",
                                                            "PadA",
                                                            "PadB",
                                                            "PadX",
                                                            "PadY",
                                                            "PadBack",
                                                            "PadStart",
                                                            "PadLeftStick",
                                                            "PadRightStick",
                                                            "PadLeftShoulder",
                                                            "PadRightShoulder",
                                                            "PadUp",
                                                            "PadDown",
                                                            "PadLeft",
                                                            "PadRight",
                                                            "PadStickLeft",
                                                            "PadStickRight",
                                                            "PadStickUp",
                                                            "PadStickDown"};

// The array is sized by kKeyCount, so a missing name leaves an empty view at the end and stops the
// build here, and a surplus name is already refused by the initializer. Only the count is checked:
// two swapped names still compile, so the order has to be kept by hand.
static_assert(!kNames.back().empty(), "every key has a name");

// Lowers both sides byte by byte, so "space" equals "Space".
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths also let the loop index both views with the size of one.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is defined only for EOF and values that fit an unsigned char. A plain char can be
    // negative for bytes above 127, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

// The view points at a string literal, so it stays valid for the whole run and the caller has
// nothing to free.
std::string_view KeyName(Key key) {
  auto i = static_cast<std::size_t>(key);
  // Key::Count, or a number from beyond the table cast to Key, reads as "None" instead of running
  // past the array.
  return i < kNames.size() ? kNames[i] : kNames[0];
}

// Walks the table in order, so the cost grows with the number of keys. "7" matches entry 38 and
// gives Digit7, while "Digit7" matches nothing, because the table holds the short form.
Key KeyFromName(std::string_view name) {
  // Starts at 1 because entry 0 is "None", and the return after the loop already gives that
  // result.
  for (std::size_t i = 1; i < kNames.size(); ++i) {
    if (SameIgnoringCase(name, kNames[i])) return static_cast<Key>(i);
  }
  // The name "None" and an unknown name both end here, so a caller that must tell them apart has
  // to check the text itself.
  return Key::None;
}

}  // namespace eng
