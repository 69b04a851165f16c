#pragma once
// Offers the rate prompt at the moments the game gives it (a level exit): only while the app is
// not rated, the network is reachable and one draw in RatePriority comes up 0. Lives across
// scene loads; a later copy destroys itself. ShowRatePopup does nothing without a manager.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"

namespace TavroRate {

class TavroRateManager : public eng::Behaviour {
 public:
  eng::TemplateRef ratePopupTemplate;
  static void Fields(eng::FieldTable<TavroRateManager>& t);

  static TavroRateManager* Instance() { return instance_; }
  static void ShowRatePopup();

  void Awake() override;
  void OnDestroy() override;

  // Prompts spawned so far, for the trace.
  int popupsSpawned = 0;

 private:
  static inline TavroRateManager* instance_ = nullptr;
};

}  // namespace TavroRate
