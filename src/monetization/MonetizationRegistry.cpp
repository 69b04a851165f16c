#include "monetization/MonetizationRegistry.h"

#include "engine/core/FieldCodecs.h"
#include "monetization/GAManager.h"
#include "monetization/HouseAd.h"
#include "monetization/LoadingCanvas.h"
#include "monetization/MonetizationManager.h"
#include "monetization/RatePopup.h"
#include "monetization/TavroRateManager.h"

namespace TavroMonetization {

void RegisterMonetizationComponents() {
  static bool registered = false;  // once per program, however many tests ask for it
  if (registered) return;
  registered = true;
  auto& r = eng::ComponentRegistry::Get();
  r.Register<MonetizationManager>("MonetizationManager");
  r.Register<Core::LoadingCanvas>("LoadingCanvas");
  r.Register<HouseAd>("HouseAd");
  r.Register<TavroRate::TavroRateManager>("TavroRateManager");
  r.Register<TavroRate::Core::RatePopup>("RatePopup");
  r.Register<GAManager>("GAManager");
}

}  // namespace TavroMonetization
