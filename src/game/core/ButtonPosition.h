#pragma once
// Places a touch button on start where the control layout screen saved it (or at the default
// layout), and sets its opacity from the saved slider value.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"

namespace game {

class ButtonPosition : public eng::Behaviour {
 public:
  // Level data: which button this is. Exactly one should be set; if several are, the first in
  // this order wins. A button with none keeps its place.
  bool jumpButton = false;
  bool shootButton = false;
  bool dirRight = false;
  bool dirLeft = false;

  eng::RectTransform* transform = nullptr;  // own, on start
  eng::Image* image = nullptr;              // own, on start

  static void Fields(eng::FieldTable<ButtonPosition>& t);
  void Start() override;

  // The default layout, in UI units from each button's anchor.
  static constexpr eng::Vec2 kDefaultJump{-180, 60};
  static constexpr eng::Vec2 kDefaultShoot{-60, 60};
  static constexpr eng::Vec2 kDefaultRight{180, 60};
  static constexpr eng::Vec2 kDefaultLeft{60, 60};
  static constexpr float kDefaultOpacityPercent = 60;

  // On a touch screen a button is kept between these sizes across (its longer side) on the
  // glass: a fingertip is about 9 mm wide, and a tablet should not blow the buttons up. The
  // button grows or shrinks about its pivot, so the layout keeps its positions.
  static constexpr float kMinMillimetres = 9;
  static constexpr float kMaxMillimetres = 18;
  // `size` in UI units resized for a screen of `millimetresPerUnit`; unchanged when that is 0
  // (unknown, or no touch screen).
  static eng::Vec2 FingerSize(eng::Vec2 size, float millimetresPerUnit);

  // Moves a button placed from the preferences back onto the 854 × 480 canvas (its pivot at the
  // edge it was beyond); a place that is not a number becomes `fallback` first.
  static void KeepOnScreen(eng::RectTransform& button, eng::Vec2 fallback);

  // The stored opacity text as a percentage; empty or not a number reads as 60.
  static float OpacityPercent(const std::string& text);
};

}  // namespace game
