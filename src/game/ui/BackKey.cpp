#include "game/ui/BackKey.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/core/Bindings.h"
#include "game/core/RunState.h"

namespace game {

void BackKey::Fields(eng::FieldTable<BackKey>& t) {
  t.Field("onBack", &BackKey::onBack);
}

void BackKey::Update() {
  if (!Bindings::BackDown()) return;
  // Every BackKey sees the press; the first to look decides for all of them.
  if (Session().backHandledFrame == eng::Time::frameCount()) return;
  Session().backHandledFrame = eng::Time::frameCount();
  eng::UiSystem* ui = eng::UiSystem::Current();
  if (!ui || ui->backTaken()) return;  // a dialog's cancel button has answered it
  const auto& drawn = ui->LiveObjects();
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    auto* step = (*it)->Get<BackKey>();
    if (!step || !step->isActiveAndEnabled()) continue;
    // The handlers may show or hide objects, which changes the list: take a copy first.
    std::vector<eng::UiHandler> handlers = step->onBack;
    for (const eng::UiHandler& h : handlers)
      h.Invoke();
    return;
  }
}

void Panel::Fields(eng::FieldTable<Panel>& t) {
  t.Handler("Show", &Panel::Show);
  t.Handler("Hide", &Panel::Hide);
}

void Panel::Show() {
  gameObject().SetActive(true);
}

void Panel::Hide() {
  gameObject().SetActive(false);
}

}  // namespace game
