/*
 * Stands in for an ad network with local templates: loading is a countdown, and showing puts a
 * template instance into the world. Load starts a slot's countdown, Tick runs it down and tells
 * the listener the outcome, and Show uses up a ready slot. The ad then calls the Report methods,
 * which pass its progress to the listener. shown_ blocks a second ad until ReportClosed clears it.
 */
#include "monetization/HouseAdNetwork.h"

#include "engine/core/GameObject.h"
#include "monetization/HouseAd.h"

namespace TavroMonetization {

HouseAdNetwork::HouseAdNetwork(std::string code, eng::World& world,
                               eng::TemplateRef interstitialTemplate,
                               eng::TemplateRef rewardedTemplate,
                               Config::HouseNetworkSettings settings)
    : code_(std::move(code)),
      world_(world),
      interstitialTemplate_(std::move(interstitialTemplate)),
      rewardedTemplate_(std::move(rewardedTemplate)),
      settings_(settings) {}

void HouseAdNetwork::Initialize(const std::string& /*appId*/, bool /*testMode*/,
                                AdNetworkListener* listener) {
  listener_ = listener;
}

void HouseAdNetwork::Load(const std::string& placement, AdKind kind) {
  Slot& slot = slots_[placement];
  // Asking again neither restarts a countdown nor replaces a ready ad, and the kind given first
  // stands.
  if (slot.loading || slot.ready) return;
  slot.kind = kind;
  slot.loading = true;
  slot.loadLeft = settings_.loadSeconds;
  ++loadsStarted_;
}

bool HouseAdNetwork::IsReady(const std::string& placement) const {
  auto it = slots_.find(placement);
  return it != slots_.end() && it->second.ready;
}

bool HouseAdNetwork::Show(const std::string& placement) {
  auto it = slots_.find(placement);
  if (it == slots_.end() || !it->second.ready || shown_) return false;
  // The slot is spent even if the template turns out unusable below, so another try needs a new
  // Load.
  it->second.ready = false;
  const eng::TemplateRef& templ =
      it->second.kind == AdKind::RewardedVideo ? rewardedTemplate_ : interstitialTemplate_;
  eng::GameObject* ad = world_.Instantiate(templ, {0, 0});
  HouseAd* house = ad ? ad->GetInChildren<HouseAd>() : nullptr;
  if (!house) {
    if (ad) world_.Destroy(ad);
    if (listener_) listener_->OnAdFailed(*this, placement, "the house ad template has no HouseAd");
    return false;
  }
  world_.DontDestroyOnLoad(ad);
  // The ad's Start already reports through this link. It is weak, so the network must be owned by
  // a shared_ptr, and an ad that outlives it simply reports nothing.
  house->Attach(weak_from_this(), placement);
  shown_ = eng::MakeRef(ad);
  shownPlacement_ = placement;
  return true;
}

void HouseAdNetwork::Dispose(const std::string& placement) {
  slots_.erase(placement);
}

void HouseAdNetwork::Tick(float seconds) {
  for (auto& [placement, slot] : slots_) {
    if (!slot.loading) continue;
    slot.loadLeft -= seconds;
    if (slot.loadLeft > 0) continue;
    // The slot is settled before the listener is called, so a Load made from OnAdFailed starts a
    // new countdown instead of being ignored.
    slot.loading = false;
    if (settings_.failLoad) {
      if (listener_) listener_->OnAdFailed(*this, placement, "no fill");
    } else {
      slot.ready = true;
      if (listener_) listener_->OnAdLoaded(*this, placement);
    }
    // A listener may dispose or load again; the map may have changed under us.
    break;
  }
}

void HouseAdNetwork::ReportStarted(const std::string& placement) {
  if (listener_) listener_->OnAdStarted(*this, placement);
}
void HouseAdNetwork::ReportCompleted(const std::string& placement) {
  if (listener_) listener_->OnAdCompleted(*this, placement);
}
void HouseAdNetwork::ReportClosed(const std::string& placement) {
  // Cleared before the listener is told, so it can show another ready ad from within OnAdClosed.
  shown_ = {};
  shownPlacement_.clear();
  if (listener_) listener_->OnAdClosed(*this, placement);
}

}  // namespace TavroMonetization
