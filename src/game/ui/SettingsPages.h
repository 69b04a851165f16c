#pragma once
// The pages of the settings screen, one shown at a time, picked with a row of tabs. The tab of
// the page shown is drawn in gold.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"

namespace game {

class SettingsPages : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> pages;
  std::vector<eng::Ref<eng::GameObject>> tabs;  // one per page, in the same order

  static void Fields(eng::FieldTable<SettingsPages>& t);
  void Start() override;
  void ShowPage(int index);
  int shownPage() const { return shown_; }

 private:
  int shown_ = 0;
};

}  // namespace game
