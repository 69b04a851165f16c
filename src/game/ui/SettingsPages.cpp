/*
 * Switches pages by activating the chosen one and deactivating the rest, then recolours the tab
 * texts to match; Start opens page 0.
 */
#include "game/ui/SettingsPages.h"

#include "engine/core/FieldCodecs.h"

namespace game {

void SettingsPages::Fields(eng::FieldTable<SettingsPages>& t) {
  t.Field("pages", &SettingsPages::pages);
  t.Field("tabs", &SettingsPages::tabs);
  t.Handler("ShowPage", &SettingsPages::ShowPage);
}

void SettingsPages::Start() {
  ShowPage(0);
}

void SettingsPages::ShowPage(int index) {
  // A bad index leaves page and tabs as they are; with no pages, even Start's call does nothing.
  if (index < 0 || index >= int(pages.size())) return;
  shown_ = index;
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i]) pages[i]->SetActive(int(i) == index);
  const eng::Color gold{1, 0.85f, 0.3f, 1};
  const eng::Color white{1, 1, 1, 1};
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i])
      if (auto* text = tabs[i]->Get<eng::Text>()) text->color = int(i) == index ? gold : white;
}

}  // namespace game
