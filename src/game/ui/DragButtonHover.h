#pragma once
// A touch button on the control layout screen: its image's alpha follows the opacity slider (the
// scene object named "Slider"), and dragging it moves it and marks the screen as unsaved. Without
// a pointer: confirm on the focused button picks it up, the arrows move it, confirm puts it down.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"
#include "game/core/RunState.h"
#include "game/core/Vec3.h"

namespace game {

class DragButtonHover : public eng::Behaviour,
                        public eng::PointerHandler,
                        public eng::FocusHandler {
 public:
  // The world point under the pointer at the last drag is kept in Session().dragPosition
  // (RunState.h).

  static void Fields(eng::FieldTable<DragButtonHover>& t);
  void Start() override;
  void Update() override;
  void OnDrag(eng::Vec2 screen) override;

  // Moves the button by a step of UI units (the keyboard's way of dragging it).
  void Nudge(eng::Vec2 step);
  static constexpr float kNudgeStep = 10;

  bool OnNavigate(eng::Vec2 direction) override;
  void OnConfirm() override { held_ = !held_; }
  bool FocusHeld() const override { return held_; }
  bool held() const { return held_; }
  void Drop() { held_ = false; }
  void OnDisable() override { held_ = false; }

 private:
  bool held_ = false;  // picked up with the keyboard or pad
  eng::Image* image_ = nullptr;
  eng::RectTransform* rect_ = nullptr;
  eng::Ref<eng::Slider> slider_;
};

}  // namespace game
