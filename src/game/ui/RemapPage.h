#pragma once
// The controls page of the settings screen: a row per action with its two keys and its gamepad
// button, each shown by its label on this keyboard. Choosing one waits for the next key or pad
// button ("press a key"); Escape or a tap cancels the wait. A key that was on another action moves
// here and that action takes this slot's old key; the page says so. Defaults puts every binding
// back. It also fills the keyboard help panel from the bindings in use.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"
#include "game/core/Bindings.h"

namespace game {

class RemapPage : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> rows;  // a child per action ("Left" ...), each with Key, AltKey, Pad
  eng::Ref<eng::GameObject> capturePanel;  // shown while waiting; its "Panel/Detail" names it
  eng::Ref<eng::Text> message;
  std::vector<eng::Ref<eng::Text>> helpLines;  // the keyboard help panel's lines

  static void Fields(eng::FieldTable<RemapPage>& t);
  void Start() override;
  void Update() override;

  // "Jump:0": waits for a key for slot 0 of jump (slots 0 and 1 keys, 2 the pad).
  void Capture(std::string what);
  void ResetBindings();

  // Waiting for a key, or just stopped waiting this frame (so that key does nothing else).
  bool Busy() const;
  bool capturing() const { return capturing_; }
  Action captureAction() const { return action_; }
  int captureSlot() const { return slot_; }

 private:
  void Refresh();
  void EndCapture();
  void Say(const std::string& text);
  void TakeKey(eng::Key key);

  bool capturing_ = false;
  Action action_ = Action::Count;
  int slot_ = 0;
  bool skipFrame_ = false;
  std::uint64_t endFrame_ = 0;
  bool ended_ = false;
};

}  // namespace game
