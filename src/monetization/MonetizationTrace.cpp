/*
 * Builds one frame's snapshot by reading the singletons and copying their state into JSON, without
 * changing the game. A service that does not exist is written as null, so a reader can tell it
 * from an idle one.
 */
#include "monetization/MonetizationTrace.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "monetization/GAManager.h"
#include "monetization/HouseAd.h"
#include "monetization/HouseAdNetwork.h"
#include "monetization/MonetizationManager.h"
#include "monetization/RatePopup.h"
#include "monetization/TavroRateManager.h"

namespace TavroMonetization {

namespace {
nlohmann::json TraceNetwork(const HouseAdNetwork* network) {
  // A null pointer turns into JSON null here. An existing network with no ad on screen gives an
  // object whose "shown" is null instead.
  if (!network) return nullptr;
  nlohmann::json n = {{"loads", network->loadsStarted()}};
  eng::GameObject* ad = network->shownAd();
  if (!ad) {
    n["shown"] = nullptr;
    return n;
  }
  nlohmann::json shown = {{"placement", network->shownPlacement()}};
  // The ad's component may sit on a child object. If none is found, only the placement is written.
  if (auto* house = ad->GetInChildren<HouseAd>()) {
    shown["rewarded"] = house->rewarded;
    shown["seconds"] = house->elapsed();
    shown["closeShown"] = house->closeShown();
    shown["completed"] = house->completed();
  }
  n["shown"] = std::move(shown);
  return n;
}
}  // namespace

void TraceMonetization(const eng::World& /*world*/, nlohmann::json& line) {
  // Indexing creates the field if it is absent, and the first write below makes it an object.
  nlohmann::json& ads = line["ads"];
  ads["timeHeld"] = eng::Time::held();
  ads["soundHeld"] = eng::Audio::held();
  // What the player hears: the device is paused by the hold or by the pause menu.
  ads["soundPaused"] = eng::Audio::device() && eng::Audio::device()->IsPaused();
  if (const MonetizationManager* m = MonetizationManager::Instance()) {
    ads["manager"] = {{"fetch", m->fetchState},
                      {"interstitialASIndex", m->interstitialASIndex},
                      {"rewardVideoASIndex", m->rewardVideoASIndex},
                      {"interstitialMN", NetworkName(m->interstitialMN)},
                      {"rewardVideoMN", NetworkName(m->rewardVideoMN)},
                      {"interstitialRequests", m->interstitialRequests},
                      {"rewardVideoRequests", m->rewardVideoRequests},
                      {"loading", m->loadingAd && m->loadingAd->activeSelf()},
                      {"closeAd", m->closeAd},
                      {"successReward", m->successReward}};
    ads["networkF"] = TraceNetwork(m->houseNetworkF());
    ads["networkU"] = TraceNetwork(m->houseNetworkU());
  } else {
    // In this case the "networkF" and "networkU" keys are left out altogether, so a reader must
    // check "manager" first.
    ads["manager"] = nullptr;
  }
  nlohmann::json& rate = ads["rate"];
  const TavroRate::TavroRateManager* rateManager = TavroRate::TavroRateManager::Instance();
  rate["popupsSpawned"] = rateManager ? rateManager->popupsSpawned : 0;
  if (const auto* popup = TavroRate::Core::RatePopup::Instance()) {
    // The button and panel are optional references; a missing one reads as false, just like a
    // disabled button or a hidden panel.
    rate["popup"] = {{"star", popup->Star},
                     {"rateInteractable", popup->rateBtn && popup->rateBtn->interactable},
                     {"thanks", popup->thanksPanel && popup->thanksPanel->activeSelf()}};
  } else {
    rate["popup"] = nullptr;
  }
  rate["openedURL"] = TavroRate::Core::RatePopup::lastOpenedURL();
  const GAManager* ga = GAManager::Instance();
  // The queue is null both without a manager and when the manager has none, and the two cases look
  // the same in the trace.
  if (const AnalyticsQueue* q = ga ? ga->queue() : nullptr) {
    ads["analytics"] = {{"pending", q->pending()},
                        {"sending", q->sending()},
                        {"sent", q->sentCount()},
                        {"failures", q->failures()},
                        {"last", q->lastProgression()}};
  } else {
    ads["analytics"] = nullptr;
  }
}

}  // namespace TavroMonetization
