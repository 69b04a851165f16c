/*
 * Changes one binding at a time by waiting for input. Capture checks the request and starts the
 * wait, and Update hands the key presses of later frames to TakeKey, which cancels, refuses and
 * keeps waiting, or writes the binding through Bindings::Set. A cancelled wait and a finished one
 * both end in EndCapture. The page keeps no copy of the bindings: Refresh reads them from Bindings
 * again, so it has to run after each change or the labels go stale.
 */
#include "game/ui/RemapPage.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/NumberText.h"

namespace game {
namespace {

using eng::Key;

// Indexed by slot number, so the order must match the slots of Bindings: 0 is "Key", 1 is
// "AltKey", 2 is "Pad".
constexpr const char* kSlotButtons[Bindings::kSlots] = {"Key", "AltKey", "Pad"};

std::string Title(Action action) {
  return eng::ToUpper(Bindings::Name(action));
}

std::string Label(Key key) {
  return key == Key::None ? "-" : eng::KeyLabel(key);
}

}  // namespace

void RemapPage::Fields(eng::FieldTable<RemapPage>& t) {
  t.Field("rows", &RemapPage::rows);
  t.Field("capturePanel", &RemapPage::capturePanel);
  t.Field("message", &RemapPage::message);
  t.Field("helpLines", &RemapPage::helpLines);
  t.Handler("Capture", &RemapPage::Capture);
  t.Handler("ResetBindings", &RemapPage::ResetBindings);
}

void RemapPage::Start() {
  Bindings::Load();
  if (capturePanel) capturePanel->SetActive(false);
  Refresh();
}

// Stays true for the rest of the frame in which the wait ended, so the Escape that cancels a
// capture does not also leave the screen through SettingsManager::BackKey, whichever of the two
// updates first. ended_ keeps the initial endFrame_ of 0 from matching a frame numbered 0.
bool RemapPage::Busy() const {
  return capturing_ || (ended_ && endFrame_ == eng::Time::frameCount());
}

void RemapPage::Capture(std::string what) {
  // "Jump:0" splits at 4 into the name "Jump" and slot 0. Without a colon the whole text is the
  // name and the slot stays empty, which the check below rejects.
  auto colon = what.find(':');
  Action action = Bindings::FromName(what.substr(0, colon));
  auto slot = colon == std::string::npos ? std::nullopt : eng::ParseInt(what.substr(colon + 1));
  // Checked before any member changes, so a bad request leaves the current state as it was.
  if (action == Action::Count || !slot || *slot < 0 || *slot >= Bindings::kSlots) {
    eng::LogLevelDataError("RemapPage: \"" + what + "\" is not an action and slot like \"Jump:0\"");
    return;
  }
  capturing_ = true;
  action_ = action;
  slot_ = *slot;
  // The press that chose the slot (Enter, the pad's A) is this frame's; the key to bind comes in
  // a later one.
  skipFrame_ = true;
  if (capturePanel) {
    capturePanel->SetActive(true);
    if (eng::GameObject* detail = capturePanel->FindChild("Panel/Detail"))
      if (auto* text = detail->Get<eng::Text>())
        text->setText("FOR " + Title(action) +
                      (slot_ == Bindings::kPadSlot ? " ON THE GAMEPAD" : " ON THE KEYBOARD"));
    if (eng::GameObject* prompt = capturePanel->FindChild("Panel/Prompt"))
      if (auto* text = prompt->Get<eng::Text>())
        text->setText(slot_ == Bindings::kPadSlot ? "PRESS A BUTTON" : "PRESS A KEY");
  }
  Say("");
}

void RemapPage::Update() {
  if (!capturing_) return;
  if (skipFrame_) {
    skipFrame_ = false;
    return;
  }
  const eng::InputState& input = eng::Input::state();
  // Pointers come before keys: a tap cancels even when a key went down in the same frame.
  for (const eng::Pointer& p : input.Pointers())
    if (p.pressed) {
      Say("NOTHING CHANGED");
      EndCapture();
      return;
    }
  for (const eng::InputEvent& e : input.FrameEvents()) {
    if (e.type != eng::InputEvent::Type::KeyDown) continue;
    TakeKey(e.key);
    // An accepted key ends the wait, and a second key of the same frame must not be bound as well.
    // After a refused key the loop goes on to the next event.
    if (!capturing_) return;
  }
}

void RemapPage::TakeKey(Key key) {
  bool padSlot = slot_ == Bindings::kPadSlot;
  // The pad's B steps back too while a keyboard key is wanted, so a pad alone can get out.
  if (key == Key::Escape || key == Key::PadBack || (key == Key::PadB && !padSlot)) {
    Say("NOTHING CHANGED");
    EndCapture();
    return;
  }
  if (!Bindings::CanBind(slot_, key)) {
    // Say why and go on waiting.
    if (key == Key::F11)
      Say("F11 IS KEPT FOR FULLSCREEN");
    else if (key == Key::Back)
      Say("BACKSPACE IS KEPT FOR GOING BACK");
    else if (key >= Key::PadStickLeft && key <= Key::PadStickDown)
      Say("THE STICK ALWAYS WALKS: PRESS A BUTTON");
    else if (padSlot)
      Say("PRESS A BUTTON ON THE GAMEPAD");
    else
      Say("PRESS A KEY ON THE KEYBOARD");
    return;
  }
  // Asked before Set, so a refusal leaves the bindings untouched and the wait running.
  if (Action stranded = Bindings::StrandedBy(action_, slot_, key); stranded != Action::Count) {
    // Every action keeps a key: this one would leave the other with none.
    Say(Label(key) + " IS " + Title(stranded) + "'S ONLY KEY");
    return;
  }
  Bindings::Change change = Bindings::Set(action_, slot_, key);
  std::string text = Title(action_) + ": " + Label(key);
  // A key that came from another slot of this same action is reported as a plain binding, not as a
  // move.
  if (change.movedFrom != Action::Count && change.movedFrom != action_)
    text = Label(key) + " MOVED FROM " + Title(change.movedFrom) +
           (change.gaveBack != Key::None
                ? "; " + Title(change.movedFrom) + " NOW HAS " + Label(change.gaveBack)
                : "");
  Say(text);
  EndCapture();
}

// Leaves the message alone, so callers can say the outcome before or after it.
void RemapPage::EndCapture() {
  capturing_ = false;
  ended_ = true;
  endFrame_ = eng::Time::frameCount();
  if (capturePanel) capturePanel->SetActive(false);
  Refresh();
}

void RemapPage::ResetBindings() {
  Bindings::ResetToDefaults();
  Say("CONTROLS BACK TO THE DEFAULTS");
  Refresh();
}

void RemapPage::Say(const std::string& text) {
  if (message) message->setText(text);
}

// Finds each row by its action's name and skips a missing row or button, so a layout may leave
// some out.
void RemapPage::Refresh() {
  if (eng::GameObject* table = rows.get()) {
    for (int a = 0; a < Bindings::kActionCount; ++a) {
      eng::GameObject* row = table->FindChild(std::string(Bindings::Name(Action(a))));
      if (!row) continue;
      for (int s = 0; s < Bindings::kSlots; ++s)
        if (eng::GameObject* b = row->FindChild(kSlotButtons[s]))
          if (auto* text = b->Get<eng::Text>()) text->setText(Label(Bindings::Get(Action(a), s)));
    }
  }
  auto keys = [](Action a) {
    std::string k = Label(Bindings::Get(a, 0));
    if (Bindings::Get(a, 1) != Key::None) k += " OR " + Label(Bindings::Get(a, 1));
    return k;
  };
  const std::string lines[] = {
      "WALK: " + keys(Action::Left) + " / " + keys(Action::Right),
      "JUMP: " + keys(Action::Jump),
      "THROW, HOLD TO SPRINT: " + keys(Action::Throw),
      "PAUSE: " + keys(Action::Pause),
      "FULLSCREEN: F11 OR ALT+ENTER",
  };
  // A line's position in helpLines picks its text. The shorter of the two lists sets the limit, so
  // a panel with fewer lines shows just the first ones.
  for (size_t i = 0; i < helpLines.size() && i < std::size(lines); ++i)
    if (helpLines[i]) helpLines[i]->setText(lines[i]);
}

}  // namespace game
