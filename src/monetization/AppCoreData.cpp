/*
 * Holds the settings the monetization code runs on, from two sources. The deployment is read from
 * JSON by ReadDeployment, which checks it completely before returning it, and SetDeployment then
 * puts it in one process-wide object that the getters, PlacementIds and RequestOptions read. The
 * ad sequence, the ads switch and the priorities live in the preferences instead and are looked up
 * on each call. Until SetDeployment is called, the getters give the defaults of the Deployment
 * type. RandomBelow supplies draws, which tests can replace.
 */
#include "monetization/AppCoreData.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/platform/NumberText.h"
#include "engine/platform/Preferences.h"

namespace TavroMonetization::Config {

namespace {

// Built on first use, so code that runs during static initialisation can already ask for it.
Deployment& CurrentDeployment() {
  static Deployment deployment;
  return deployment;
}

// An empty function means that RandomBelow uses its own generator.
std::function<int(int)>& RandomOverride() {
  static std::function<int(int)> draw;
  return draw;
}

// A missing key is a success and leaves out at its default; only a value of the wrong type fails.
bool ReadString(const nlohmann::json& json, const char* key, std::string& out, std::string& error) {
  auto it = json.find(key);
  if (it == json.end()) return true;
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" must be a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// Stricter than the top level of the file: an unknown name in here is an error, not a warning.
// Both loadSeconds limits, 0 and 60, are allowed, and a missing object keeps the defaults.
bool ReadNetwork(const nlohmann::json& json, const char* key, HouseNetworkSettings& out,
                 std::string& error) {
  auto it = json.find(key);
  if (it == json.end()) return true;
  if (!it->is_object()) {
    error = std::string("\"") + key + "\" must be an object";
    return false;
  }
  for (auto& [name, value] : it->items()) {
    if (name == "loadSeconds" && value.is_number() && value.get<double>() >= 0 &&
        value.get<double>() <= 60) {
      out.loadSeconds = value.get<float>();
    } else if (name == "failLoad" && value.is_boolean()) {
      out.failLoad = value.get<bool>();
    } else {
      error = std::string("\"") + key + "." + name +
              "\" is unknown or out of range (loadSeconds 0 to 60, failLoad true or false)";
      return false;
    }
  }
  return true;
}

// Makes sure a port is digits alone, so a sign or a space is refused whatever the number parser
// accepts.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Accepts letters, digits, dots and hyphens with an optional port from 1 to 65535. The 253 limit
// counts the port too.
bool IsPlainHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::string_view name = host;
  // Splits at the last colon: "example.com:8443" gives the name "example.com" and port 8443. In
  // "a:b:80" the name keeps a colon and fails the character check below, as does a bracketed IPv6
  // address.
  if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
    std::string_view port = host.substr(colon + 1);
    auto number = eng::ParseInt(port);
    if (!AllDigits(port) || !number || *number < 1 || *number > 65535) return false;
    name = host.substr(0, colon);
  }
  if (name.empty() || name.front() == '.' || name.front() == '-') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Returns a complete deployment or none: the first problem found fills error and ends the reading.
// It does not touch the current deployment, so a bad file leaves the settings in force as they
// were.
std::optional<Deployment> ReadDeployment(const nlohmann::json& json, std::string& error,
                                         std::vector<std::string>* warnings) {
  if (!json.is_object()) {
    error = "the file must hold one JSON object";
    return std::nullopt;
  }
  static const char* const kKnown[] = {"configHost",
                                       "contactEmail",
                                       "privacyUrl",
                                       "interstitalID_NetworkF",
                                       "rewardvideoID_NetworkF",
                                       "AppID_NetworkU",
                                       "analyticsUrl",
                                       "caFile",
                                       "requestTimeoutSeconds",
                                       "networkF",
                                       "networkU"};
  for (auto& [key, value] : json.items()) {
    bool known = false;
    for (const char* k : kKnown)
      known = known || key == k;
    // A newer or misspelt key must not stop the game; it is named so that it gets fixed.
    if (!known && warnings) warnings->push_back("unknown key \"" + key + "\" is ignored");
  }
  Deployment d;
  // The chain stops at the first failure, so error describes that one and is not overwritten by a
  // later key.
  if (!ReadString(json, "configHost", d.configHost, error) ||
      !ReadString(json, "contactEmail", d.contactEmail, error) ||
      !ReadString(json, "privacyUrl", d.privacyUrl, error) ||
      !ReadString(json, "interstitalID_NetworkF", d.interstitalID_NetworkF, error) ||
      !ReadString(json, "rewardvideoID_NetworkF", d.rewardvideoID_NetworkF, error) ||
      !ReadString(json, "AppID_NetworkU", d.AppID_NetworkU, error) ||
      !ReadString(json, "analyticsUrl", d.analyticsUrl, error) ||
      !ReadString(json, "caFile", d.caFile, error) ||
      !ReadNetwork(json, "networkF", d.networkF, error) ||
      !ReadNetwork(json, "networkU", d.networkU, error))
    return std::nullopt;
  if (auto it = json.find("requestTimeoutSeconds"); it != json.end()) {
    // The type is tested first, because get<double>() throws on a text or an object.
    if (!it->is_number() || it->get<double>() < 0.1 || it->get<double>() > 60) {
      error = "\"requestTimeoutSeconds\" must be a number from 0.1 to 60";
      return std::nullopt;
    }
    d.requestTimeoutSeconds = it->get<float>();
  }
  // The host goes into a URL: a path, a query or a scheme in it would change where we ask.
  if (d.interstitalID_NetworkF.empty() || d.rewardvideoID_NetworkF.empty() ||
      d.interstitalID_NetworkF == d.rewardvideoID_NetworkF) {
    error = "the two network F placements must be given and differ";
    return std::nullopt;
  }
  if (!d.configHost.empty() && !IsPlainHost(d.configHost)) {
    error =
        "\"configHost\" must be a host name with an optional :port, not \"" + d.configHost + "\"";
    return std::nullopt;
  }
  // Addresses go into requests and the browser as they are: one line, no spaces, a sane size.
  auto plainUrl = [](const std::string& url) {
    if (url.size() > kMaxUrlBytes || url.rfind("https://", 0) != 0) return false;
    // Read as unsigned: with a signed char, bytes above 0x7f would be negative and be refused as
    // if they were control characters.
    for (unsigned char c : url)
      if (c <= ' ' || c == 0x7f) return false;
    return true;
  };
  if (!d.analyticsUrl.empty() && !plainUrl(d.analyticsUrl)) {
    error =
        "\"analyticsUrl\" must be an https:// address on one line, without spaces, of at most " +
        std::to_string(kMaxUrlBytes) + " characters";
    return std::nullopt;
  }
  if (!d.privacyUrl.empty() && !plainUrl(d.privacyUrl)) {
    error = "\"privacyUrl\" must be an https:// address on one line, without spaces, of at most " +
            std::to_string(kMaxUrlBytes) + " characters";
    return std::nullopt;
  }
  bool controls = false;
  for (unsigned char c : d.contactEmail)
    controls = controls || c < ' ' || c == 0x7f;
  // The listed characters would split or end the address if it were placed in a link; the space is
  // refused here since the loop above stops just short of it.
  if (d.contactEmail.size() > kMaxEmailBytes || controls ||
      d.contactEmail.find_first_of("?&#/ ") != std::string::npos) {
    error = "\"contactEmail\" must be a plain address of at most " +
            std::to_string(kMaxEmailBytes) + " characters";
    return std::nullopt;
  }
  return d;
}

std::string AppCoreData::AdSequence() {
  // Network letters in order, separated by bars; both networks are used if nothing is stored.
  return eng::Prefs().GetString("AdSequence", "F|U");
}
void AppCoreData::SetAdSequence(std::string_view value) {
  // Upper case matters because NetworkOf knows only "F" and "U": a stored "u|f" becomes "U|F".
  eng::Prefs().SetString("AdSequence", eng::ToUpper(value));
}
bool AppCoreData::IsAdsShow() {
  // Ads are on by default, and any stored number other than 1 reads as off.
  return eng::Prefs().GetInt("IsAdsShow", 1) == 1;
}
void AppCoreData::SetIsAdsShow(bool show) {
  eng::Prefs().SetInt("IsAdsShow", show ? 1 : 0);
}
// Priorities are "one in n": a value below 1 stored by an older version reads as 1.
int AppCoreData::AdsPriority() {
  return std::max(1, eng::Prefs().GetInt("AdsPriority", 3));
}
void AppCoreData::SetAdsPriority(int value) {
  // Stored as given; the lower limit of 1 is applied when reading, so a 0 saved here comes back as
  // 1.
  eng::Prefs().SetInt("AdsPriority", value);
}
int AppCoreData::RatePriority() {
  return std::max(1, eng::Prefs().GetInt("RatePriority", 4));
}
void AppCoreData::SetRatePriority(int value) {
  eng::Prefs().SetInt("RatePriority", value);
}
std::vector<std::string> AppCoreData::AdSequenceArray() {
  return eng::Split(AdSequence(), '|');
}

// Ends in "appId=", ready for the id that ApiURL appends. An empty result means that no host is
// configured.
std::string AppCoreData::api_url() {
  const std::string& host = deployment().configHost;
  if (host.empty()) return {};
  return "https://" + host + "/Apps/AppController/GetAppData.php?appId=";
}
std::string AppCoreData::ApiURL() {
  // The empty base is passed on as it is; appending the id would turn "no host" into a text that
  // looks like an address.
  std::string base = api_url();
  return base.empty() ? base : base + AdsControlID;
}
const std::string& AppCoreData::ContactEmail() {
  return deployment().contactEmail;
}

const Deployment& AppCoreData::deployment() {
  return CurrentDeployment();
}
void AppCoreData::SetDeployment(Deployment deployment) {
  // Assigns into the same object, so references handed out earlier by deployment() or
  // ContactEmail() stay valid but show the new values.
  CurrentDeployment() = std::move(deployment);
}

eng::HttpOptions AppCoreData::RequestOptions() {
  eng::HttpOptions options;
  // Seconds to whole milliseconds: 2.5 becomes 2500. The lower limit of 0.1 in ReadDeployment
  // keeps a value read from the file from being cut to zero here.
  auto total =
      std::chrono::milliseconds(static_cast<long>(deployment().requestTimeoutSeconds * 1000.0f));
  options.totalTimeout = total;
  // Connecting is part of the total, so its limit is lowered to match a shorter total and
  // otherwise keeps its default.
  options.connectTimeout = std::min(options.connectTimeout, total);
  options.maxBodyBytes = kMaxAnswerBytes;
  options.maxRedirects = 0;  // the answer comes from the HTTPS address asked, never elsewhere
  options.caFile = deployment().caFile;
  return options;
}

const std::string& PlacementIds::interstitalID_NetworkF() {
  return AppCoreData::deployment().interstitalID_NetworkF;
}
const std::string& PlacementIds::rewardvideoID_NetworkF() {
  return AppCoreData::deployment().rewardvideoID_NetworkF;
}
const std::string& PlacementIds::AppID_NetworkU() {
  return AppCoreData::deployment().AppID_NetworkU;
}

// Exact, case-sensitive match; any other entry, an empty one included, gives None instead of an
// error.
MonetizationNetwork NetworkOf(std::string_view entry) {
  if (entry == "F") return MonetizationNetwork::NetworkF;
  if (entry == "U") return MonetizationNetwork::NetworkU;
  return MonetizationNetwork::None;
}

// Gives 0 to n - 1, so n = 3 yields 0, 1 or 2. Zero and negative n return 0 first, because the
// distribution needs an upper bound no lower than its lower one.
int RandomBelow(int n) {
  if (n <= 0) return 0;
  // The replacement's result is returned unchecked, so it must itself stay within 0 to n - 1.
  if (RandomOverride()) return RandomOverride()(n);
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, n - 1)(engine);
}

// Passing an empty function brings the real generator back.
void SetRandomForTests(std::function<int(int n)> draw) {
  RandomOverride() = std::move(draw);
}

}  // namespace TavroMonetization::Config
