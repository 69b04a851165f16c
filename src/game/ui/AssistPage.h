#pragma once
// The assist page of the settings screen: game speed (100, 80, 60 %), the vitality drain and the
// skip offer after five deaths in a row (Assist.h). Each press changes the stored setting at once.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"

namespace game {

class AssistPage : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> speedText;
  eng::Ref<eng::Text> drainText;
  eng::Ref<eng::Text> skipText;
  eng::Ref<eng::Text> note;  // says that help costs the records, while any is on

  static void Fields(eng::FieldTable<AssistPage>& t);
  void Start() override;

  void CycleSpeed();
  void ToggleDrain();
  void ToggleSkip();

 private:
  void Refresh();
};

}  // namespace game
