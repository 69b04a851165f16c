#include "monetization/MonetizationRegistry.h"

#include "engine/core/FieldCodecs.h"
#include "monetization/HouseAd.h"
#include "monetization/IntAd.h"
#include "monetization/LoadingCanvas.h"
#include "monetization/MonetizationManager.h"

namespace TavroMonetization {

void RegisterMonetizationComponents() {
  auto& r = eng::ComponentRegistry::Get();
  r.Register<MonetizationManager>("MonetizationManager");
  r.Register<Core::LoadingCanvas>("LoadingCanvas");
  r.Register<HouseAd>("HouseAd");
  r.Register<game::IntAd>("IntAd");
}

}  // namespace TavroMonetization
