#pragma once
// Slides a UI rectangle from `from` to `to` (anchored positions) at `speed` UI pixels per second
// of game time, starting `delay` seconds after the object starts: the main menu's title panel.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"

namespace game {

class UiSlide : public eng::Behaviour {
 public:
  eng::Vec2 from;
  eng::Vec2 to;
  float speed = 900;
  float delay = 0;

  static void Fields(eng::FieldTable<UiSlide>& t);
  void Start() override;
  void Update() override;

 private:
  eng::RectTransform* rect_ = nullptr;
  float wait_ = 0;
};

}  // namespace game
