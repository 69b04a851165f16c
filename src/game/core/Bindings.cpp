#include "game/core/Bindings.h"

#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "game/core/RunState.h"

namespace game {
namespace {

using eng::Key;

// Indexed by the value of Action, so the order must follow the enum. The names are also part of
// the preference keys, so changing one cuts off bindings already stored under it.
constexpr std::array<std::string_view, Bindings::kActionCount> kNames = {"Left", "Right", "Jump",
                                                                         "Throw", "Pause"};

// The stick walks whatever the bindings say.
Key StickKey(Action action) {
  if (action == Action::Left) return Key::PadStickLeft;
  if (action == Action::Right) return Key::PadStickRight;
  return Key::None;
}

}  // namespace

const Bindings::Table& Bindings::Defaults() {
  // Rows follow the order of Action; columns are the two keyboard slots, then the pad slot.
  static const Table defaults = {{
      {Key::Left, Key::A, Key::PadLeft},
      {Key::Right, Key::D, Key::PadRight},
      {Key::Space, Key::None, Key::PadA},
      {Key::F, Key::None, Key::PadX},
      {Key::Escape, Key::None, Key::PadStart},
  }};
  return defaults;
}

Bindings::Table& Bindings::table() {
  return Session().bindings;
}

std::string_view Bindings::Name(Action action) {
  auto i = static_cast<size_t>(action);
  // Action::Count casts to 5, one past the last name, and so reads as "None".
  return i < kNames.size() ? kNames[i] : std::string_view("None");
}

Action Bindings::FromName(std::string_view name) {
  for (int i = 0; i < kActionCount; ++i)
    if (kNames[size_t(i)] == name) return static_cast<Action>(i);
  return Action::Count;
}

std::string Bindings::PrefsKey(Action action, int slot) {
  return "bind" + std::string(Name(action)) + std::to_string(slot);
}

void Bindings::Load() {
  Table t = Defaults();
  eng::Preferences& prefs = eng::Prefs();
  bool mended = false;  // something stored was refused or given back: write what holds
  auto refuse = [&mended](const std::string& key, std::string_view name, std::string_view why) {
    eng::LogError("bindings: " + key + " \"" + std::string(name) + "\" " + std::string(why) +
                  "; the slot is left empty");
    mended = true;
  };
  for (int a = 0; a < kActionCount; ++a) {
    for (int s = 0; s < kSlots; ++s) {
      std::string key = PrefsKey(Action(a), s);
      if (!prefs.HasKey(key)) continue;
      std::string name = prefs.GetString(key, "");
      Key& slot = t[size_t(a)][size_t(s)];
      slot = Key::None;
      if (name.empty()) continue;  // the player emptied it
      Key k = eng::KeyFromName(name);
      // A name this version does not know, or a key in the wrong kind of slot, leaves the slot
      // empty rather than doing something the player never chose.
      if (k == Key::None || k == Key::Count)
        refuse(key, name, "is no key this version knows");
      else if ((s == kPadSlot) != eng::IsPadKey(k))
        refuse(key, name, s == kPadSlot ? "is not a gamepad button" : "is a gamepad button");
      else if (!CanBind(s, k) && !(k == Key::Escape && s != kPadSlot))
        refuse(key, name, "is kept for the window or for going back");
      else
        slot = k;
    }
  }
  // A key stored twice (a hand-edited file) keeps its first place only.
  for (int a = 0; a < kActionCount; ++a)
    for (int s = 0; s < kSlots; ++s)
      for (int b = 0; b <= a; ++b)
        for (int r = 0; r < kSlots; ++r) {
          if (b == a && r >= s) break;
          Key k = t[size_t(a)][size_t(s)];
          if (k == Key::None || k != t[size_t(b)][size_t(r)]) continue;
          refuse(PrefsKey(Action(a), s), eng::KeyName(k),
                 "is already on " + std::string(Name(Action(b))));
          t[size_t(a)][size_t(s)] = Key::None;
        }
  // No action is left without a keyboard key: one with none gets its defaults back, taken from
  // whatever action holds them (which then may need its own back; the defaults never share a
  // key, so this ends).
  for (bool changed = true; changed;) {
    changed = false;
    for (int a = 0; a < kActionCount; ++a) {
      auto& row = t[size_t(a)];
      if (row[0] != Key::None || row[1] != Key::None) continue;
      std::string given;
      for (int s = 0; s < kKeySlots; ++s) {
        Key d = Defaults()[size_t(a)][size_t(s)];
        if (d == Key::None) continue;
        given += (given.empty() ? "" : " and ") + std::string(eng::KeyName(d));
        for (int b = 0; b < kActionCount; ++b)
          for (Key& held : t[size_t(b)])
            if (held == d) {
              held = Key::None;
              given += " (taken from " + std::string(Name(Action(b))) + ")";
            }
        row[size_t(s)] = d;
      }
      eng::LogError("bindings: " + std::string(Name(Action(a))) +
                    " had no keyboard key; it has its default " + given + " again");
      changed = true;
      mended = true;
    }
  }
  table() = t;
  // The mended table replaces what was stored, so the next launch neither refuses nor tells
  // the player again. Slots still on their defaults and never stored stay unstored.
  if (!mended) return;
  for (int a = 0; a < kActionCount; ++a)
    for (int s = 0; s < kSlots; ++s) {
      const Key k = t[size_t(a)][size_t(s)];
      const std::string key = PrefsKey(Action(a), s);
      if (!prefs.HasKey(key) && k == Defaults()[size_t(a)][size_t(s)]) continue;
      prefs.SetString(key, k == Key::None ? "" : std::string(eng::KeyName(k)));
    }
  prefs.Save();
}

void Bindings::ResetToDefaults() {
  table() = Defaults();
  eng::Preferences& prefs = eng::Prefs();
  for (int a = 0; a < kActionCount; ++a)
    for (int s = 0; s < kSlots; ++s)
      prefs.DeleteKey(PrefsKey(Action(a), s));
  // With the entries deleted, a later Load finds nothing stored and arrives at the defaults again.
  prefs.Save();
}

Key Bindings::Get(Action action, int slot) {
  if (action == Action::Count || slot < 0 || slot >= kSlots) return Key::None;
  return table()[size_t(action)][size_t(slot)];
}

bool Bindings::CanBind(int slot, Key key) {
  if (key == Key::None || key == Key::Count || slot < 0 || slot >= kSlots) return false;
  if (key == Key::F11 || key == Key::Escape || key == Key::Back || key == Key::PadBack)
    return false;
  // The stick always walks; its directions are not buttons to bind.
  if (key >= Key::PadStickLeft && key <= Key::PadStickDown) return false;
  // True when both sides agree: a pad button in the pad slot, or a keyboard key in a keyboard
  // slot.
  return (slot == kPadSlot) == eng::IsPadKey(key);
}

bool Bindings::IsBound(Key key) {
  for (auto& row : table())
    for (Key k : row)
      if (k == key) return true;
  return false;
}

Action Bindings::StrandedBy(Action action, int slot, Key key) {
  if (action == Action::Count || slot < 0 || slot >= kKeySlots) return Action::Count;
  const Table& t = table();
  if (t[size_t(action)][size_t(slot)] != Key::None) return Action::Count;  // it gives that back
  for (int a = 0; a < kActionCount; ++a) {
    if (a == int(action)) continue;
    const auto& row = t[size_t(a)];
    if ((row[0] == key && row[1] == Key::None) || (row[1] == key && row[0] == Key::None))
      return Action(a);
  }
  return Action::Count;
}

Bindings::Change Bindings::Set(Action action, int slot, Key key) {
  Change change;
  if (action == Action::Count || !CanBind(slot, key)) return change;
  if (StrandedBy(action, slot, key) != Action::Count) return change;
  change.accepted = true;
  Table& t = table();
  Key old = t[size_t(action)][size_t(slot)];
  for (int a = 0; a < kActionCount; ++a)
    for (int s = 0; s < kSlots; ++s) {
      if (t[size_t(a)][size_t(s)] != key || (a == int(action) && s == slot)) continue;
      t[size_t(a)][size_t(s)] = old;
      change.movedFrom = Action(a);
      change.movedFromSlot = s;
      change.gaveBack = old;
      eng::Prefs().SetString(PrefsKey(Action(a), s),
                             old == Key::None ? std::string_view() : eng::KeyName(old));
    }
  t[size_t(action)][size_t(slot)] = key;
  eng::Prefs().SetString(PrefsKey(action, slot), eng::KeyName(key));
  eng::Prefs().Save();
  return change;
}

bool Bindings::KeyHeld(Action action) {
  if (action == Action::Count) return false;
  const eng::InputState& input = eng::Input::state();
  for (Key k : table()[size_t(action)])
    if (k != Key::None && input.GetKey(k)) return true;
  Key stick = StickKey(action);
  return stick != Key::None && input.GetKey(stick);
}

bool Bindings::KeyDown(Action action) {
  if (action == Action::Count) return false;
  const eng::InputState& input = eng::Input::state();
  // Down when a key of the action went down and none of its other keys was already held, so
  // pressing a second key of a held action is not a new press.
  bool pressed = false;
  auto look = [&](Key k) {
    if (k == Key::None) return true;
    if (input.GetKeyDown(k)) {
      pressed = true;
      return true;
    }
    return !input.GetKey(k);
  };
  bool noneHeldBefore = true;
  for (Key k : table()[size_t(action)])
    noneHeldBefore = look(k) && noneHeldBefore;
  noneHeldBefore = look(StickKey(action)) && noneHeldBefore;
  return pressed && noneHeldBefore;
}

bool Bindings::Held(Action action) {
  const ControlFlags& touch = Run().controls;
  switch (action) {
    case Action::Left:
      return KeyHeld(action) || touch.dirLeft;
    case Action::Right:
      return KeyHeld(action) || touch.dirRight;
    // The throw button's hold runs on for a moment after it is let go, so a sprint outlasts a
    // quick tap.
    case Action::Throw:
      return KeyHeld(action) || touch.sprinting;
    default:
      return KeyHeld(action);
  }
}

bool Bindings::Down(Action action) {
  const ControlFlags& touch = Run().controls;
  switch (action) {
    case Action::Jump:
      return KeyDown(action) || touch.jump;
    case Action::Throw:
      return KeyDown(action) || touch.shoot;
    default:
      return KeyDown(action);
  }
}

void Bindings::Take(Action action) {
  ControlFlags& touch = Run().controls;
  if (action == Action::Jump) touch.jump = false;
  if (action == Action::Throw) touch.shoot = false;
}

float Bindings::Horizontal() {
  const RunState& run = Run();
  // The on-screen arrows win over the keys, and stop steering once the level is cleared: the
  // hero walks off by itself, while a key held still counts as intent.
  if (!run.levelCleared) {
    if (run.controls.dirRight) return 1;
    if (run.controls.dirLeft) return -1;
  }
  return (KeyHeld(Action::Right) ? 1.0f : 0.0f) - (KeyHeld(Action::Left) ? 1.0f : 0.0f);
}

bool Bindings::BackDown() {
  const eng::InputState& input = eng::Input::state();
  for (Key k : {Key::Escape, Key::Back, Key::PadB}) {
    if (!input.GetKeyDown(k)) continue;
    // Pause is left out of the check, so Escape in its default place still steps back. With PadB
    // on Throw, PadB does not, though another back key pressed in the same frame still can.
    bool onOtherAction = false;
    for (int a = 0; a < kActionCount; ++a)
      for (Key bound : table()[size_t(a)])
        onOtherAction = onOtherAction || (bound == k && Action(a) != Action::Pause);
    if (!onOtherAction) return true;
  }
  return false;
}

}  // namespace game
