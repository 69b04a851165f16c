#pragma once
// A local ad network that shows the game's own full-screen ads: an interstitial whose close
// button comes after a short delay, and a rewarded video with a countdown whose early close
// forfeits the reward. How long loading takes and whether it fails are settings, so a test or a
// tester can make a network slow or broken.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "monetization/AdNetwork.h"
#include "monetization/AppCoreData.h"

namespace TavroMonetization {

class HouseAdNetwork : public AdNetwork, public std::enable_shared_from_this<HouseAdNetwork> {
 public:
  // `code` names the network in the trace and the log ("F", "U"); the templates are the
  // full-screen ads it shows.
  HouseAdNetwork(std::string code, eng::World& world, eng::TemplateRef interstitialTemplate,
                 eng::TemplateRef rewardedTemplate, Config::HouseNetworkSettings settings);

  void Initialize(const std::string& appId, bool testMode, AdNetworkListener* listener) override;
  void Load(const std::string& placement, AdKind kind) override;
  bool IsReady(const std::string& placement) const override;
  bool Show(const std::string& placement) override;
  void Dispose(const std::string& placement) override;
  void Tick(float seconds) override;

  const std::string& code() const { return code_; }
  Config::HouseNetworkSettings& settings() { return settings_; }
  // The ad on screen, or null.
  eng::GameObject* shownAd() const { return shown_.get(); }
  const std::string& shownPlacement() const { return shownPlacement_; }
  // Loads started since the network began, for the trace.
  int loadsStarted() const { return loadsStarted_; }

  // From the shown ad (HouseAd).
  void ReportStarted(const std::string& placement);
  void ReportCompleted(const std::string& placement);
  void ReportClosed(const std::string& placement);

 private:
  struct Slot {
    AdKind kind = AdKind::Interstitial;
    float loadLeft = 0;
    bool loading = false;
    bool ready = false;
  };
  std::string code_;
  eng::World& world_;
  eng::TemplateRef interstitialTemplate_;
  eng::TemplateRef rewardedTemplate_;
  Config::HouseNetworkSettings settings_;
  AdNetworkListener* listener_ = nullptr;
  std::map<std::string, Slot, std::less<>> slots_;
  eng::Ref<eng::GameObject> shown_;
  std::string shownPlacement_;
  int loadsStarted_ = 0;
};

}  // namespace TavroMonetization
