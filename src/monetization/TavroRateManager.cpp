/*
 * The first manager to wake takes the static slot and gives it back when destroyed. ShowRatePopup
 * works through whichever manager holds it.
 */
#include "monetization/TavroRateManager.h"

#include "engine/core/FieldCodecs.h"
#include "engine/platform/OsServices.h"
#include "engine/platform/Preferences.h"
#include "monetization/AppCoreData.h"
#include "monetization/RatePopup.h"

namespace TavroRate {

void TavroRateManager::Fields(eng::FieldTable<TavroRateManager>& t) {
  t.Field("ratePopupTemplate", &TavroRateManager::ratePopupTemplate);
}

void TavroRateManager::Awake() {
  if (instance_ && instance_ != this) {
    gameObject().world().Destroy(&gameObject());
    return;
  }
  instance_ = this;
  gameObject().world().DontDestroyOnLoad(&gameObject());
}

void TavroRateManager::OnDestroy() {
  // A rejected copy is destroyed too, so the slot is cleared only by its holder; otherwise the
  // live manager would be lost.
  if (instance_ == this) instance_ = nullptr;
}

void TavroRateManager::ShowRatePopup() {
  TavroRateManager* m = instance_;
  if (!m) return;
  // With nothing stored the default 0 counts as not rated.
  bool rated = eng::Prefs().GetInt(Core::RatePopup::kIsAppRated, 0) == 1;
  if (rated || !eng::IsNetworkReachable()) return;
  // Drawn only once the first two hold.
  if (TavroMonetization::Config::RandomBelow(
          TavroMonetization::Config::AppCoreData::RatePriority()) != 0)
    return;
  // A spawn that gives no object is not counted.
  if (m->gameObject().world().Instantiate(m->ratePopupTemplate, {0, 0})) ++m->popupsSpawned;
}

}  // namespace TavroRate
