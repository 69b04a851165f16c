#pragma once
// Small helpers for the number labels of the intro, the HUD and the tally.
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/NumberText.h"
#include "engine/ui/Ui.h"

namespace game {

// A score as the screens show it: "00" for nothing yet, else the decimal number.
inline std::string ScoreText(int score) {
  return score == 0 ? "00" : eng::IntToText(score);
}

inline void SetLabel(const eng::Ref<eng::Text>& label, const std::string& text) {
  if (eng::Text* t = label.get(); t && t->text != text) t->setText(text);
}

// A label showing a number that is refreshed every frame: the text is rebuilt only when the
// number changes, so an unchanged label costs nothing.
class NumberLabel {
 public:
  // `doubleZero`: 0 shows as "00". `floorZero`: negative numbers show as "0".
  void Show(const eng::Ref<eng::Text>& label, int value, bool doubleZero = false,
            bool floorZero = false) {
    if (floorZero && value < 0) value = 0;
    if (valid_ && value == value_ && doubleZero == doubleZero_) return;
    valid_ = true;
    value_ = value;
    doubleZero_ = doubleZero;
    SetLabel(label, doubleZero ? ScoreText(value) : eng::IntToText(value));
  }

 private:
  int value_ = 0;
  bool doubleZero_ = false;
  bool valid_ = false;
};

}  // namespace game
