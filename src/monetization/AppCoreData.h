#pragma once
// The stored ad settings and the deployment values of the ad and engagement services.
// AppCoreData is the one place that reads and writes the ad settings in the preferences store;
// the deployment values (hosts, identifiers, addresses) come from a file shipped with the game,
// assets/config/monetization.json (docs/monetization.md).
#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/AppInfo.h"
#include "engine/platform/Http.h"

namespace TavroMonetization::Config {

enum class MonetizationNetwork { None = 0, NetworkF = 1, NetworkU = 2 };

// How a local house-ad network behaves: its loading time and whether loading fails, so tests
// (and a tester's build) can make either network slow or broken.
struct HouseNetworkSettings {
  float loadSeconds = 1.0f;
  bool failLoad = false;
};

// What a deployment sets. Defaults are what a build without the file uses: no configuration
// service, no analytics endpoint, so nothing leaves the device.
struct Deployment {
  std::string configHost;    // "config.example.com" or "config.example.com:8443"
  std::string contactEmail;  // the support address of the rate prompt's feedback mail
  std::string privacyUrl;    // the privacy-policy page (settings screen)
  // Never empty: the two network F placements must differ.
  std::string interstitalID_NetworkF = "house_interstitial";
  std::string rewardvideoID_NetworkF = "house_rewarded";
  std::string AppID_NetworkU;
  std::string analyticsUrl;  // https:// endpoint for the analytics queue; empty keeps it local
  std::string caFile;        // optional PEM bundle to trust instead of the system's
  float requestTimeoutSeconds = 15;
  HouseNetworkSettings networkF;
  HouseNetworkSettings networkU;
};

// Reads a deployment from the JSON of assets/config/monetization.json. Values of the wrong type
// or form are refused, with a message naming the key; unknown keys are ignored, each with a line
// in `warnings` when given.
constexpr std::size_t kMaxUrlBytes = 2048;
constexpr std::size_t kMaxEmailBytes = 254;  // the longest address mail allows
std::optional<Deployment> ReadDeployment(const nlohmann::json& json, std::string& error,
                                         std::vector<std::string>* warnings = nullptr);
// Whether `host` is a plain host name or address with an optional port, nothing else.
bool IsPlainHost(std::string_view host);

class AppCoreData {
 public:
  // The app's identifier (app.properties' appId), which the service knows the app by.
  static inline const std::string AdsControlID = eng::GetAppInfo().identifier;
  static constexpr bool IsBannerUseInGame = false;
  static constexpr bool IsInterstitialUseInGame = true;
  static constexpr bool IsRewardVideoUseInGame = true;

  // Stored settings, with their defaults when absent.
  static std::string AdSequence();                    // "F|U"
  static void SetAdSequence(std::string_view value);  // stored upper-cased
  static bool IsAdsShow();  // true only when the stored value is 1 (default 1)
  static void SetIsAdsShow(bool show);
  static int AdsPriority();  // 3
  static void SetAdsPriority(int value);
  static int RatePriority();  // 4
  static void SetRatePriority(int value);
  // AdSequence split at every "|"; empty pieces count, so "" is one empty entry.
  static std::vector<std::string> AdSequenceArray();

  // "https://" + host + the service's path; the build asks over HTTPS only.
  static std::string api_url();
  static std::string ApiURL();  // api_url() + AdsControlID; empty without a configured host
  static const std::string& ContactEmail();

  static const Deployment& deployment();
  static void SetDeployment(Deployment deployment);
  // The configuration request: a short time-out and a small answer.
  static eng::HttpOptions RequestOptions();
  static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
};

struct PlacementIds {
  static constexpr const char* bannerID_NetworkF = "#";  // banners are disabled
  static const std::string& interstitalID_NetworkF();
  static const std::string& rewardvideoID_NetworkF();
  static const std::string& AppID_NetworkU();
  static constexpr bool isTestMode_NetworkU = false;
  static constexpr const char* interstitalID_NetworkU = "video";
  static constexpr const char* rewardvideoID_NetworkU = "rewardedVideo";
};

// The network code of one ad sequence entry: "F", "U", anything else None.
MonetizationNetwork NetworkOf(std::string_view entry);

// A random integer r with 0 <= r < n; 0 when n <= 0 (an empty range always gives 0).
int RandomBelow(int n);
// For tests: a fixed source of draws (empty restores the random one).
void SetRandomForTests(std::function<int(int n)> draw);

}  // namespace TavroMonetization::Config
