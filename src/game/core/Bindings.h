#pragma once
// The player's controls: the actions, fed by the keyboard, the gamepad and the on-screen touch
// buttons alike, so the player reads one set of actions and never asks which device it came from.
// Each action has two keyboard keys and one pad button, stored in the preferences by key name
// ("bindJump0" = "Space"). Keys name places on the keyboard, so a binding survives a change of
// layout. The pad's stick always walks, and Escape, Backspace (the Android back key) and the pad's
// B always step back out of a screen unless the player has put them on an action. The touch
// buttons are not bindings: their handlers (Controls) keep the run state's control flags, which
// Held, Down and Horizontal read beside the keys.
#include <array>
#include <string>
#include <string_view>

#include "engine/input/Key.h"

namespace game {

enum class Action { Left, Right, Jump, Throw, Pause, Count };

class Bindings {
 public:
  static constexpr int kActionCount = static_cast<int>(Action::Count);
  static constexpr int kKeySlots = 2;  // slots 0 and 1: keyboard
  static constexpr int kSlots = 3;     // slot 2: gamepad
  static constexpr int kPadSlot = 2;
  using Table = std::array<std::array<eng::Key, kSlots>, kActionCount>;

  static const Table& Defaults();
  // "Left", "Right", "Jump", "Throw", "Pause"; Count for a name it does not know.
  static std::string_view Name(Action action);
  static Action FromName(std::string_view name);

  // Reads the stored bindings (absent: the default; empty text: nothing in that slot).
  static void Load();
  // Back to the defaults, in memory and in the preferences.
  static void ResetToDefaults();

  static eng::Key Get(Action action, int slot);
  // What happened when a key was put in a slot.
  struct Change {
    bool accepted = false;  // false: the key cannot go in that slot (a pad button on a keyboard
                            // slot, a key kept for the window)
    Action movedFrom = Action::Count;  // the action that held the key before, if another one
    int movedFromSlot = -1;
    eng::Key gaveBack = eng::Key::None;  // what that slot holds now (this slot's old key)
  };
  // Puts `key` in the slot and stores it. A key already on another slot moves here, and that
  // slot takes this slot's old key, so no key ever does two things.
  static Change Set(Action action, int slot, eng::Key key);
  // A key the player may bind in that slot: keyboard keys in slots 0 and 1, pad buttons in 2;
  // never F11 (the window's fullscreen key), Escape, Backspace and the pad's Back (they step
  // back out of the wait).
  static bool CanBind(int slot, eng::Key key);
  // The action whose only keyboard key `key` is, when putting it in this empty keyboard slot would
  // leave that action with none (Set refuses it); Count otherwise.
  static Action StrandedBy(Action action, int slot, eng::Key key);
  static bool IsBound(eng::Key key);

  // This frame's state of an action, from every device.
  // Held: a key or pad button of it is held, or its touch button: left, right, or throw (which
  // stays held 0.2 s after it is let go, so a sprint outlasts a tap). Jump's and pause's touch
  // buttons give presses only.
  static bool Held(Action action);
  // Down: a key of it went down this frame, or its touch button (jump, throw) was pressed and the
  // press has not been taken yet. A touch press lasts until Take, so the one who acts on it says
  // when it is used up; a key press lasts its frame.
  static bool Down(Action action);
  // The press of an action was seen: its touch press is used up (a key press ends with its frame).
  static void Take(Action action);
  // −1, 0 or +1: a held touch arrow (the last pressed) wins; else Left and Right on the keys,
  // both held cancel. Once the level is cleared the touch arrows are left out.
  static float Horizontal();
  // Escape, Backspace / Android back, or the pad's B went down, and it is not on an action other
  // than pause.
  static bool BackDown();

  // "bindJump0" and so on.
  static std::string PrefsKey(Action action, int slot);

 private:
  static Table& table();
  // The keyboard and the pad alone.
  static bool KeyHeld(Action action);
  static bool KeyDown(Action action);
};

}  // namespace game
