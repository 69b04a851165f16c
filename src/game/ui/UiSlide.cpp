/*
 * Places the rectangle at its starting point in Start, then lets Update count down the delay
 * before moving it a step each frame.
 */
#include "game/ui/UiSlide.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace game {

void UiSlide::Fields(eng::FieldTable<UiSlide>& t) {
  t.Field("from", &UiSlide::from);
  t.Field("to", &UiSlide::to);
  t.Field("speed", &UiSlide::speed);
  t.Field("delay", &UiSlide::delay);
}

void UiSlide::Start() {
  rect_ = gameObject().Get<eng::RectTransform>();
  if (!rect_) {
    eng::LogLevelDataError("UiSlide \"" + gameObject().name() + "\": no RectTransform");
    return;
  }
  rect_->setAnchoredPosition(from);
  wait_ = delay;
}

void UiSlide::Update() {
  if (!rect_) return;
  if (wait_ > 0) {
    // The frame that uses up the wait does not move yet: 0.05 s at 0.02 s a frame waits three
    // frames.
    wait_ -= eng::Time::deltaTime();
    return;
  }
  // MoveTowards lands exactly on `to`.
  rect_->setAnchoredPosition(
      eng::MoveTowards(rect_->anchoredPosition, to, speed * eng::Time::deltaTime()));
}

}  // namespace game
