/*
 * Polls the run state after each frame's Updates and uses canShowAd as a latch, so one scene
 * starts one request at most.
 */
#include "game/flow/IntAd.h"

#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "monetization/MonetizationManager.h"

namespace game {

void IntAd::Start() {
  canShowAd = true;
}

void IntAd::LateUpdate() {
  if (!canShowAd || !(Run().isDead || Run().levelCleared)) return;
  std::optional<GameData> saved = SaveData::LoadGame();
  // Returning before the latch is cleared means the check repeats next frame.
  if (!saved || saved->lifeCount <= 0) return;
  canShowAd = false;
  StartSequence("ShowInterstitialAd", ShowInterstitialAd());
}

eng::Sequence IntAd::ShowInterstitialAd() {
  co_await eng::WaitSeconds(2);
  TavroMonetization::MonetizationManager::ShowInterstitialAd();
}

}  // namespace game
