/*
 * Runs the game's ads from launch to close. At Awake the first manager applies the deployment
 * values, starts the one request for ad settings and builds two local networks that report back to
 * it as their listener. A call for an ad picks a network from the ad sequence, asks it to load,
 * then waits in a coroutine behind the overlay until the ad is ready, loading fails or time runs
 * out. The callbacks given with the call are kept in members when the ad is shown, and the
 * network's events run them. The deployment must be set before the request and the networks, since
 * both read it.
 */
#include "monetization/MonetizationManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/OsServices.h"
#include "engine/platform/Preferences.h"
#include "monetization/HouseAdNetwork.h"
#include "monetization/LoadingCanvas.h"

namespace eng {
// Checks the whole deployment while the field loads, so a bad file fails here with its name and
// the offending key in `err`. `out.json` is set last: a non-null pointer means that the file has
// passed ReadDeployment.
bool FieldCodec<TavroMonetization::DeploymentFile>::Read(const Json& v,
                                                         TavroMonetization::DeploymentFile& out,
                                                         LoadContext& ctx, std::string& err) {
  if (!v.is_string()) {
    err = std::string("expected the name of a deployment file, got ") + JsonTypeName(v);
    return false;
  }
  out.name = v.get<std::string>();
  // FindAsset returns an untyped pointer, so the "json" kind asked for and the cast must agree.
  // The pointer is borrowed; nothing here frees it.
  const auto* json = static_cast<const Json*>(ctx.FindAsset("json", out.name, err));
  if (!json) return false;
  std::string problem;
  std::vector<std::string> warnings;
  if (!TavroMonetization::Config::ReadDeployment(*json, problem, &warnings)) {
    err = out.name + ": " + problem;
    return false;
  }
  for (const std::string& w : warnings)
    LogError(out.name + ": " + w);
  out.json = json;
  return true;
}
}  // namespace eng

namespace TavroMonetization {

using Config::AppCoreData;
using Config::MonetizationNetwork;
using Config::PlacementIds;

// A value outside the enum leaves the switch without a match and also gives "None".
const char* NetworkName(MonetizationNetwork network) {
  switch (network) {
    case MonetizationNetwork::NetworkF:
      return "NetworkF";
    case MonetizationNetwork::NetworkU:
      return "NetworkU";
    case MonetizationNetwork::None:
      break;
  }
  return "None";
}

void MonetizationManager::Fields(eng::FieldTable<MonetizationManager>& t) {
  t.Field("loadingAdTemplate", &MonetizationManager::loadingAdTemplate);
  t.Field("interstitialAdTemplate", &MonetizationManager::interstitialAdTemplate);
  t.Field("rewardedVideoAdTemplate", &MonetizationManager::rewardedVideoAdTemplate);
  t.Field("deployment", &MonetizationManager::deployment);
}

// --- life ---

void MonetizationManager::Awake() {
  CreateSingleton();
  // A copy stops here with both network pointers still null, which is why Update and OnDestroy
  // test them first.
  if (instance_ != this) return;
  InitializeAdNetwork();
}

void MonetizationManager::CreateSingleton() {
  if (instance_ && instance_ != this) {
    // A copy from loading the first scene again: the first manager keeps its state. It asks
    // nothing of the service (one request per launch) and never becomes a network's listener.
    gameObject().world().Destroy(&gameObject());
    return;
  }
  instance_ = this;
  gameObject().world().DontDestroyOnLoad(&gameObject());
  // The codec has already accepted this JSON, so `error` is not reported. Without a file the
  // deployment in AppCoreData stays as it is.
  if (deployment.json) {
    std::string error;
    if (auto d = Config::ReadDeployment(*deployment.json, error)) AppCoreData::SetDeployment(*d);
  }
  // Started after SetDeployment, because the sequence takes its address and request options from
  // the deployment.
  StartSequence("GetAdsDataFromApi", GetAdsDataFromApi());
}

// Both networks show the same two templates and differ only in their code and their load settings,
// so a tester can slow or break one and leave the other working.
void MonetizationManager::InitializeAdNetwork() {
  eng::World& world = gameObject().world();
  const Config::Deployment& d = AppCoreData::deployment();
  networkF_ = std::make_shared<HouseAdNetwork>("F", world, interstitialAdTemplate,
                                               rewardedVideoAdTemplate, d.networkF);
  networkU_ = std::make_shared<HouseAdNetwork>("U", world, interstitialAdTemplate,
                                               rewardedVideoAdTemplate, d.networkU);
  networkF_->Initialize({}, false, this);
  networkU_->Initialize(PlacementIds::AppID_NetworkU(), PlacementIds::isTestMode_NetworkU, this);
}

void MonetizationManager::Start() {
  if (instance_ == this) eng::SetScreenSleepAllowed(false);
}

void MonetizationManager::Update() {
  // The networks load in real time: game time may stand still behind the overlay.
  float step = eng::Time::unscaledDeltaTime();
  if (networkF_) networkF_->Tick(step);
  if (networkU_) networkU_->Tick(step);
}

// Passes a null listener in place of this manager, so that a network still held elsewhere is not
// left with a pointer to a destroyed object. Placements are disposed of first, and only those
// still named: OnAdClosed clears a name once it has disposed of it.
void MonetizationManager::OnDestroy() {
  if (networkF_) {
    if (!interstitialAd.empty()) networkF_->Dispose(interstitialAd);
    if (!rewardedVideoAd.empty()) networkF_->Dispose(rewardedVideoAd);
    networkF_->Initialize({}, false, nullptr);
  }
  if (networkU_) networkU_->Initialize({}, false, nullptr);
  // A copy being destroyed must leave the first manager's pointer alone.
  if (instance_ == this) instance_ = nullptr;
}

AdNetwork* MonetizationManager::networkF() const {
  return networkF_.get();
}
AdNetwork* MonetizationManager::networkU() const {
  return networkU_.get();
}
// Tells the networks apart by address. The event handlers take any network that is not F to be U.
bool MonetizationManager::IsF(const AdNetwork& network) const {
  return &network == networkF_.get();
}

// --- the configuration service ---

eng::Sequence MonetizationManager::GetAdsDataFromApi() {
  std::string url = AppCoreData::ApiURL();
  if (url.empty()) {
    fetchState = "not stored";
    co_return;  // no service in this deployment: the stored or default settings hold
  }
  // `fetchState` goes from "waiting" to "stored" or "not stored"; without a host it goes straight
  // to "not stored".
  fetchState = "waiting";
  std::unique_ptr<eng::HttpRequest> request =
      eng::HttpRequest::Get(url, AppCoreData::RequestOptions());
  // The lambda may hold `request` by reference because the variable lives in the coroutine's
  // frame, which lasts across the wait.
  co_await eng::WaitUntil{[&request] { return request->IsDone(); }};
  bool stored = StoreAdsData(request->NetworkError(), request->ResponseCode(), request->Text());
  fetchState = stored ? "stored" : "not stored";
  request.reset();  // released in every case
}

namespace {
// A whole number as the service may send it: 3, 3.0 or "3"; nothing for any other value.
std::optional<int> WholeField(const nlohmann::json& o, const char* key) {
  // A missing key, a boolean, a null or an object gives nothing, so the caller can tell "absent or
  // wrong" from a real 0.
  auto it = o.find(key);
  if (it == o.end()) return std::nullopt;
  double value = 0;
  if (it->is_number()) {
    value = it->get<double>();
  } else if (it->is_string()) {
    auto parsed = eng::ParseFloat(it->get<std::string>());
    if (!parsed) return std::nullopt;
    value = *parsed;
  } else {
    return std::nullopt;
  }
  // 3.5 fails the floor test and 3e10 the range test. The range must be checked before the cast,
  // since converting a double that does not fit an int is undefined behaviour.
  if (!std::isfinite(value) || value != std::floor(value) ||
      value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(value);
}
}  // namespace

// Returns true once the answer is one JSON object, even if some of its settings were refused. On
// false nothing has been written, so the earlier settings stay in force.
bool MonetizationManager::StoreAdsData(bool networkError, int responseCode,
                                       const std::string& body) {
  if (networkError) return false;
  if (responseCode < 200 || responseCode > 299) {
    eng::LogInfo("Ad settings: the service answered " + eng::IntToText(responseCode) +
                 "; the stored settings stay");
    return false;
  }
  // The service answers with an array holding one object.
  std::string text = eng::ReplaceAll(eng::ReplaceAll(body, "[", ""), "]", "");
  // With exceptions turned off, a parse error gives a discarded value instead of throwing. An
  // empty array is left as empty text and two objects as "{},{}"; neither parses, so both are
  // refused below.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    eng::LogError(
        "Ad settings: the service's answer is not one JSON object; the stored settings "
        "stay");
    return false;
  }
  // Each setting on its own: one that is missing or of the wrong kind keeps its stored value,
  // so a half-broken answer cannot turn every ad on or ask for a rating at every exit.
  std::vector<std::string> refused;
  if (auto show = WholeField(json, "adsShow"))
    AppCoreData::SetIsAdsShow(*show == 1);
  else
    refused.push_back("adsShow");
  // A priority is "one in n": below 1 it would let every draw through.
  auto priority = [&](const char* key, void (*set)(int)) {
    auto value = WholeField(json, key);
    if (!value) {
      refused.push_back(key);
      return;
    }
    // A value below 1 is still stored, raised to 1: an answer of 0 is noted as "adsPriority 0 (as
    // 1)" and 1 is written. Only a missing or malformed value leaves the setting untouched.
    if (*value < 1) refused.push_back(std::string(key) + " " + eng::IntToText(*value) + " (as 1)");
    set(std::max(1, *value));
  };
  priority("adsPriority", &AppCoreData::SetAdsPriority);
  priority("ratePriority", &AppCoreData::SetRatePriority);
  if (auto it = json.find("adsSequence"); it != json.end() && it->is_string())
    AppCoreData::SetAdSequence(it->get<std::string>());
  else
    refused.push_back("adsSequence");
  eng::Prefs().Save();
  if (!refused.empty()) {
    std::string list;
    for (const std::string& r : refused)
      list += (list.empty() ? "" : ", ") + r;
    eng::LogInfo("Ad settings: kept the stored value for " + list);
  }
  // The two names are only for the log line, so a missing one becomes empty text and is not
  // counted as refused.
  auto textField = [&json](const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  // What is in force now, for the one summary line.
  ApiDetails details;
  details.appId = textField("appId");
  details.appName = textField("appName");
  // Read back from the settings and not from the answer, so the line shows what was kept, raised
  // or upper-cased: "f|u" appears as "F|U".
  details.adsShow = AppCoreData::IsAdsShow() ? 1 : 0;
  details.adsPriority = AppCoreData::AdsPriority();
  details.ratePriority = AppCoreData::RatePriority();
  details.adsSequence = AppCoreData::AdSequence();
  eng::LogError("Name: " + details.appName + " | ID: " + details.appId +
                " | IsAdsShow: " + (details.adsShow == 1 ? "True" : "False") + " | AdsSequence: " +
                details.adsSequence + " | AdsPriority: " + eng::IntToText(details.adsPriority) +
                " | RatePriority: " + eng::IntToText(details.ratePriority));
  return true;
}

// --- the static calls ---

bool MonetizationManager::CheckInternetConnection() {
  return eng::IsNetworkReachable();
}

void MonetizationManager::ShowBannerAd() {
  CheckInternetConnection();  // banners are disabled in this game
}

void MonetizationManager::HideBannerAd() {
  CheckInternetConnection();
}

// Shows an interstitial on one call in AdsPriority: with 3 the draw is 0, 1 or 2 and only 0 goes
// on; with 1 every draw does. When a check stops the call, neither callback runs, so a caller must
// not depend on `adClose` to continue.
void MonetizationManager::ShowInterstitialAd(std::function<void()> adStart,
                                             std::function<void()> adClose) {
  MonetizationManager* m = instance_;
  if (!m) return;
  int r = Config::RandomBelow(AppCoreData::AdsPriority());
  if (!CheckInternetConnection()) return;
  if (r != 0 || !AppCoreData::IsAdsShow()) return;
  // The request comes before the wait because it sets `interstitialMN`, which the wait polls.
  m->_RequestInterstitialAd();
  ++m->interstitialRequests;
  m->StartSequence("WaitForLoadingInterstitialAd",
                   m->WaitForLoadingInterstitialAd(std::move(adStart), std::move(adClose)));
}

// Unlike an interstitial, a rewarded video is not subject to the priority draw. Offline, or with
// ads turned off, the call ends without running either callback.
void MonetizationManager::ShowRewardVideoAd(std::function<void()> adStart,
                                            std::function<void(bool)> adClose) {
  MonetizationManager* m = instance_;
  if (!m) return;
  if (!CheckInternetConnection() || !AppCoreData::IsAdsShow()) return;
  m->_RequestRewardVideoAd();
  ++m->rewardVideoRequests;
  m->StartSequence("WaitForLoadingRewardVideoAd",
                   m->WaitForLoadingRewardVideoAd(std::move(adStart), std::move(adClose)));
}

// --- choosing, loading, showing ---

MonetizationNetwork MonetizationManager::GetInterstitialMN() {
  std::vector<std::string> sequence = AppCoreData::AdSequenceArray();
  if (interstitialASIndex >= static_cast<int>(sequence.size()) || interstitialASIndex < 0)
    interstitialASIndex = 0;
  interstitialMN = Config::NetworkOf(sequence[static_cast<std::size_t>(interstitialASIndex)]);
  return interstitialMN;
}

MonetizationNetwork MonetizationManager::GetRewardVideoMN() {
  std::vector<std::string> sequence = AppCoreData::AdSequenceArray();
  if (rewardVideoASIndex >= static_cast<int>(sequence.size()) || rewardVideoASIndex < 0)
    rewardVideoASIndex = 0;
  rewardVideoMN = Config::NetworkOf(sequence[static_cast<std::size_t>(rewardVideoASIndex)]);
  return rewardVideoMN;
}

// Loads only when no ad is ready. For network U that is asked of the network; for F it is the flag
// set by OnAdLoaded. An older F placement is disposed of before its name is replaced, since the
// name is the only handle to it.
void MonetizationManager::_RequestInterstitialAd() {
  switch (GetInterstitialMN()) {
    case MonetizationNetwork::NetworkU:
      if (!networkU_->IsReady(PlacementIds::interstitalID_NetworkU))
        networkU_->Load(PlacementIds::interstitalID_NetworkU, AdKind::Interstitial);
      break;
    case MonetizationNetwork::NetworkF:
      if (!isLoaded_FBInterstitial) {
        if (!interstitialAd.empty()) networkF_->Dispose(interstitialAd);
        interstitialAd = PlacementIds::interstitalID_NetworkF();
        networkF_->Load(interstitialAd, AdKind::Interstitial);
      }
      break;
    case MonetizationNetwork::None:
      break;
  }
}

void MonetizationManager::_RequestRewardVideoAd() {
  MonetizationNetwork network = GetRewardVideoMN();
  // Cleared for each request, so a reward earned in an earlier video cannot count for this one.
  successReward = false;
  switch (network) {
    case MonetizationNetwork::NetworkU:
      if (!networkU_->IsReady(PlacementIds::rewardvideoID_NetworkU))
        networkU_->Load(PlacementIds::rewardvideoID_NetworkU, AdKind::RewardedVideo);
      break;
    case MonetizationNetwork::NetworkF:
      if (!isLoaded_FBRewardVideo) {
        if (!rewardedVideoAd.empty()) networkF_->Dispose(rewardedVideoAd);
        rewardedVideoAd = PlacementIds::rewardvideoID_NetworkF();
        networkF_->Load(rewardedVideoAd, AdKind::RewardedVideo);
      }
      break;
    case MonetizationNetwork::None:
      break;
  }
}

// Asks only the network chosen by the last request. The ads setting is tested on each poll,
// because the fetched settings may turn ads off while a wait is running.
bool MonetizationManager::_IsInterstitialAdLoaded() const {
  if (!AppCoreData::IsAdsShow()) return false;
  switch (interstitialMN) {
    case MonetizationNetwork::NetworkU:
      return networkU_->IsReady(PlacementIds::interstitalID_NetworkU);
    case MonetizationNetwork::NetworkF:
      return isLoaded_FBInterstitial;
    case MonetizationNetwork::None:
      break;
  }
  return false;
}

bool MonetizationManager::_IsRewardVideoAdLoaded() const {
  if (!AppCoreData::IsAdsShow()) return false;
  switch (rewardVideoMN) {
    case MonetizationNetwork::NetworkU:
      return networkU_->IsReady(PlacementIds::rewardvideoID_NetworkU);
    case MonetizationNetwork::NetworkF:
      return isLoaded_FBRewardVideo;
    case MonetizationNetwork::None:
      break;
  }
  return false;
}

// The callbacks are stored before Show, since OnAdStarted and OnAdClosed read them from the
// members.
void MonetizationManager::_ShowInterstitialAd(std::function<void()> adStart,
                                              std::function<void()> adClose) {
  InterstitialOpen = std::move(adStart);
  InterstitialClose = std::move(adClose);
  if (interstitialMN == MonetizationNetwork::NetworkU) {
    if (networkU_->IsReady(PlacementIds::interstitalID_NetworkU))
      networkU_->Show(PlacementIds::interstitalID_NetworkU);
  } else if (interstitialMN == MonetizationNetwork::NetworkF && isLoaded_FBInterstitial) {
    networkF_->Show(interstitialAd);
    // A loaded ad serves for one showing; clearing the flag makes the next request load again.
    isLoaded_FBInterstitial = false;
  }
}

void MonetizationManager::_ShowRewardVideoAd(std::function<void()> adStart,
                                             std::function<void(bool)> adClose) {
  RewardVideoOpen = std::move(adStart);
  RewardVideoClose = std::move(adClose);
  if (rewardVideoMN == MonetizationNetwork::NetworkU) {
    if (networkU_->IsReady(PlacementIds::rewardvideoID_NetworkU))
      networkU_->Show(PlacementIds::rewardvideoID_NetworkU);
  } else if (rewardVideoMN == MonetizationNetwork::NetworkF && isLoaded_FBRewardVideo) {
    networkF_->Show(rewardedVideoAd);
    isLoaded_FBRewardVideo = false;
  }
}

// --- waiting behind the overlay ---

void MonetizationManager::EnableLoadingAdUI(bool enable) {
  // Despite its name, `closeAd` is true while a wait should go on. Both wait loops test it, and
  // OnAdFailed clears it to end them early.
  closeAd = enable;
  if (enable) {
    if (!loadingAd) {
      // The overlay is made on first use and afterwards only switched on and off. With no template
      // there is no overlay, but the wait runs all the same.
      if (!loadingAdTemplate.empty())
        loadingAd = eng::MakeRef(gameObject().world().Instantiate(loadingAdTemplate, {0, 0}));
    } else {
      loadingAd->SetActive(true);
    }
  } else if (loadingAd) {
    loadingAd->SetActive(false);
  }
}

// Takes the callbacks by value so that they live in the coroutine's frame after the caller has
// returned. If the wait ends without an ad they are dropped without being called.
eng::Sequence MonetizationManager::WaitForLoadingInterstitialAd(std::function<void()> adStart,
                                                                std::function<void()> adClose) {
  EnableLoadingAdUI(true);
  constexpr float kDuration = 30;
  float t = 0;
  while (closeAd && t <= 1) {
    // `t` is the share of the limit used up: a frame of 0.03 s adds 0.001, so the loop ends after
    // about a thousand such frames.
    t += eng::Time::deltaTime() / kDuration;
    if (_IsInterstitialAdLoaded()) {
      _ShowInterstitialAd(std::move(adStart), std::move(adClose));
      break;
    }
    co_await eng::WaitFrame{};
  }
  // Moves on whether the ad was shown, failed or timed out, so the next request tries the next
  // entry of the sequence.
  ++interstitialASIndex;
  EnableLoadingAdUI(false);
}

// Works as the interstitial wait does, with its own network choice and sequence index but the same
// overlay and `closeAd` flag.
eng::Sequence MonetizationManager::WaitForLoadingRewardVideoAd(std::function<void()> adStart,
                                                               std::function<void(bool)> adClose) {
  EnableLoadingAdUI(true);
  constexpr float kDuration = 30;
  float t = 0;
  while (closeAd && t <= 1) {
    t += eng::Time::deltaTime() / kDuration;
    if (_IsRewardVideoAdLoaded()) {
      _ShowRewardVideoAd(std::move(adStart), std::move(adClose));
      break;
    }
    co_await eng::WaitFrame{};
  }
  ++rewardVideoASIndex;
  EnableLoadingAdUI(false);
}

// --- network events ---

void MonetizationManager::OnAdLoaded(AdNetwork& network, const std::string& placement) {
  if (!IsF(network)) return;  // network U is asked whether a placement is ready
  if (placement == interstitialAd) {
    isLoaded_FBInterstitial = true;
    didClose_FBInterstitial = false;
  } else if (placement == rewardedVideoAd) {
    isLoaded_FBRewardVideo = true;
    didClose_FBRewardVideo = false;
  }
}

void MonetizationManager::OnAdFailed(AdNetwork& network, const std::string& /*placement*/,
                                     const std::string& /*message*/) {
  if (IsF(network)) closeAd = false;  // ends the wait
}

void MonetizationManager::OnAdStarted(AdNetwork& network, const std::string& placement) {
  bool interstitial = IsF(network) ? placement == interstitialAd
                                   : placement == PlacementIds::interstitalID_NetworkU;
  bool rewarded = IsF(network) ? placement == rewardedVideoAd
                               : placement == PlacementIds::rewardvideoID_NetworkU;
  if (interstitial && InterstitialOpen) {
    // Calls a copy, because the callback may ask for another ad and so replace the member while it
    // is still running.
    auto open = InterstitialOpen;
    open();
  } else if (rewarded && RewardVideoOpen) {
    auto open = RewardVideoOpen;
    open();
  }
}

void MonetizationManager::OnAdCompleted(AdNetwork& network, const std::string& placement) {
  bool rewarded = IsF(network) ? placement == rewardedVideoAd
                               : placement == PlacementIds::rewardvideoID_NetworkU;
  // Only noted here; the caller learns of it when the ad closes.
  if (rewarded) successReward = true;
}

void MonetizationManager::OnAdClosed(AdNetwork& network, const std::string& placement) {
  bool f = IsF(network);
  if (f ? placement == interstitialAd : placement == PlacementIds::interstitalID_NetworkU) {
    // Network F's placement is disposed of and its name cleared before the callback runs, so a
    // callback that asks for a new ad starts with no old placement.
    if (f) {
      didClose_FBInterstitial = true;
      networkF_->Dispose(interstitialAd);
      interstitialAd.clear();
    }
    if (InterstitialClose) {
      auto close = InterstitialClose;
      close();
    }
  } else if (f ? placement == rewardedVideoAd : placement == PlacementIds::rewardvideoID_NetworkU) {
    if (f) {
      didClose_FBRewardVideo = true;
      networkF_->Dispose(rewardedVideoAd);
      rewardedVideoAd.clear();
    }
    if (RewardVideoClose) {
      auto close = RewardVideoClose;
      // True only if OnAdCompleted came first: a video closed before its countdown ends passes
      // false.
      close(successReward);
    }
  }
}

}  // namespace TavroMonetization
