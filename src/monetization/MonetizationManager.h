#pragma once
// The single owner of advertising, alive from the first scene to the end of the app. Game code
// asks it for an interstitial or a rewarded video through two static calls; it picks the network
// from the configured sequence, loads the ad behind a loading overlay for up to 30 seconds,
// shows it and reports start and close back to the caller. At creation it also asks the
// configuration service how to advertise (GetAdsDataFromApi). Every static call does nothing
// when no manager exists (a test or a run that starts in a level).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "monetization/AdNetwork.h"
#include "monetization/AppCoreData.h"

namespace TavroMonetization {

class HouseAdNetwork;

// A deployment file named in the scene data ("config/monetization.json"), read at load.
struct DeploymentFile {
  std::string name;
  const nlohmann::json* json = nullptr;
};

class MonetizationManager : public eng::Behaviour, public AdNetworkListener {
 public:
  // The configuration service's answer; the field names are its JSON keys.
  struct ApiDetails {
    std::string appId;
    std::string appName;
    int ratePriority = 0;
    int adsPriority = 0;
    std::string adsSequence;
    int adsShow = 0;
  };

  eng::TemplateRef loadingAdTemplate;
  // The full-screen house ads the local networks show.
  eng::TemplateRef interstitialAdTemplate;
  eng::TemplateRef rewardedVideoAdTemplate;
  DeploymentFile deployment;
  static void Fields(eng::FieldTable<MonetizationManager>& t);

  static MonetizationManager* Instance() { return instance_; }

  static void ShowInterstitialAd(std::function<void()> adStart = {},
                                 std::function<void()> adClose = {});
  static void ShowRewardVideoAd(std::function<void()> adStart = {},
                                std::function<void(bool)> adClose = {});
  static bool CheckInternetConnection();
  static void ShowBannerAd();
  static void HideBannerAd();

  // Steps 2 to 6 of the fetch, given the finished request: stores the settings of a 2xx answer
  // that reads as one JSON object; anything else stores nothing. True when stored.
  static bool StoreAdsData(bool networkError, int responseCode, const std::string& body);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // AdNetworkListener
  void OnAdLoaded(AdNetwork& network, const std::string& placement) override;
  void OnAdFailed(AdNetwork& network, const std::string& placement,
                  const std::string& message) override;
  void OnAdStarted(AdNetwork& network, const std::string& placement) override;
  void OnAdCompleted(AdNetwork& network, const std::string& placement) override;
  void OnAdClosed(AdNetwork& network, const std::string& placement) override;

  // State, public for the trace and tests.
  eng::Ref<eng::GameObject> loadingAd;
  int interstitialASIndex = 0;
  int rewardVideoASIndex = 0;
  Config::MonetizationNetwork interstitialMN = Config::MonetizationNetwork::None;
  Config::MonetizationNetwork rewardVideoMN = Config::MonetizationNetwork::None;
  std::function<void()> InterstitialOpen;
  std::function<void()> InterstitialClose;
  std::function<void()> RewardVideoOpen;
  std::function<void(bool)> RewardVideoClose;
  bool successReward = false;
  bool closeAd = false;
  // Network F's current ad objects: the placement loaded for each kind, or empty.
  std::string interstitialAd;
  std::string rewardedVideoAd;
  bool isLoaded_FBInterstitial = false;
  bool didClose_FBInterstitial = false;
  bool isLoaded_FBRewardVideo = false;
  bool didClose_FBRewardVideo = false;
  // Where the configuration fetch stands: "none", "waiting", "stored", "not stored".
  std::string fetchState = "none";
  // Requests that passed every gate (and so waited for an ad), for the trace.
  int interstitialRequests = 0;
  int rewardVideoRequests = 0;

  AdNetwork* networkF() const;
  AdNetwork* networkU() const;
  HouseAdNetwork* houseNetworkF() const { return networkF_.get(); }
  HouseAdNetwork* houseNetworkU() const { return networkU_.get(); }

 private:
  void CreateSingleton();
  void InitializeAdNetwork();
  Config::MonetizationNetwork GetInterstitialMN();
  Config::MonetizationNetwork GetRewardVideoMN();
  bool _IsInterstitialAdLoaded() const;
  void _RequestInterstitialAd();
  void _ShowInterstitialAd(std::function<void()> adStart, std::function<void()> adClose);
  bool _IsRewardVideoAdLoaded() const;
  void _RequestRewardVideoAd();
  void _ShowRewardVideoAd(std::function<void()> adStart, std::function<void(bool)> adClose);
  void EnableLoadingAdUI(bool enable);
  eng::Sequence WaitForLoadingInterstitialAd(std::function<void()> adStart,
                                             std::function<void()> adClose);
  eng::Sequence WaitForLoadingRewardVideoAd(std::function<void()> adStart,
                                            std::function<void(bool)> adClose);
  eng::Sequence GetAdsDataFromApi();

  bool IsF(const AdNetwork& network) const;

  std::shared_ptr<HouseAdNetwork> networkF_;
  std::shared_ptr<HouseAdNetwork> networkU_;
  static inline MonetizationManager* instance_ = nullptr;
};

const char* NetworkName(Config::MonetizationNetwork network);

}  // namespace TavroMonetization

namespace eng {
template <>
struct FieldCodec<TavroMonetization::DeploymentFile> {
  static bool Read(const Json& v, TavroMonetization::DeploymentFile& out, LoadContext& ctx,
                   std::string& err);
};
}  // namespace eng
