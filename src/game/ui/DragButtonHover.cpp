/*
 * Pointer drags and arrow nudges both end in OnDrag, so either way the button moves, the session's
 * drag position is updated and the layout counts as unsaved. Start looks up the parts once; a
 * missing one is logged and the later methods skip the work that needs it.
 */
#include "game/ui/DragButtonHover.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"

namespace game {

void DragButtonHover::Fields(eng::FieldTable<DragButtonHover>&) {}

void DragButtonHover::Start() {
  image_ = gameObject().Get<eng::Image>();
  rect_ = gameObject().Get<eng::RectTransform>();
  if (eng::GameObject* o = gameObject().world().FindByName("Slider"))
    slider_ = eng::MakeRef(o->Get<eng::Slider>());
  if (!image_ || !rect_ || !slider_)
    eng::LogLevelDataError("DragButtonHover \"" + gameObject().name() +
                           "\": needs an Image and a RectTransform, and a \"Slider\" in the scene");
}

void DragButtonHover::Update() {
  if (!image_ || !slider_) return;
  eng::Color c = image_->color;
  // Read every frame, so no slider handler is needed: a value of 40 gives alpha 0.4.
  c.a = slider_->value / 100.0f;
  image_->setColor(c);
}

void DragButtonHover::OnDrag(eng::Vec2 screen) {
  // Without a main camera the screen point itself is kept as the world point.
  eng::Vec2 world = screen;
  if (eng::Camera* camera = eng::Camera::main()) world = camera->ScreenToWorld(screen);
  Session().dragPosition = Vec3(world.x, world.y, 0);
  // The UI is drawn in screen space: the button follows the pointer there.
  if (rect_) rect_->setScreenPosition(screen);
  Run().flags.settingsSaved = false;
}

bool DragButtonHover::OnNavigate(eng::Vec2 direction) {
  // An arrow is used up only while the button is held.
  if (!held_) return false;
  Nudge(direction * kNudgeStep);
  return true;
}

void DragButtonHover::Nudge(eng::Vec2 step) {
  if (!rect_) return;
  OnDrag(rect_->screenPosition() + step);
}

}  // namespace game
