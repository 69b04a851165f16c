#pragma once
// A touch button on the control layout screen: its image's alpha follows the opacity slider (the
// scene object named "Slider"), and dragging it moves it and marks the screen as unsaved.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"
#include "game/core/Vec3.h"

namespace game {

class DragButtonHover : public eng::Behaviour, public eng::PointerHandler {
 public:
  // Run state: the world point under the pointer at the last drag.
  static inline Vec3 position = {};

  static void Fields(eng::FieldTable<DragButtonHover>& t);
  void Start() override;
  void Update() override;
  void OnDrag(eng::Vec2 screen) override;

  // Moves the button by a step of UI units (the keyboard's way of dragging it).
  void Nudge(eng::Vec2 step);

 private:
  eng::Image* image_ = nullptr;
  eng::RectTransform* rect_ = nullptr;
  eng::Ref<eng::Slider> slider_;
};

}  // namespace game
