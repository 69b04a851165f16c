#pragma once
// Asks the ad manager for one interstitial per level scene, 2 seconds after the player dies or
// clears the level, while the saved life count is above 0. Whether an ad really shows is the
// manager's call (random gate, network, settings).
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class IntAd : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<IntAd>&) {}
  void Start() override;
  // After every Update, so a death's saved life count is already written.
  void LateUpdate() override;

  bool canShowAd = false;

 private:
  eng::Sequence ShowInterstitialAd();
};

}  // namespace game
