// The stored ad settings and their fetch from the configuration service, against a real HTTPS
// server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "monetization/AppCoreData.h"
#include "monetization/MonetizationManager.h"
#include "support/expected_log.h"
#include "support/https_server.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TavroMonetization::MonetizationManager;
using TavroMonetization::Config::AppCoreData;
using TavroMonetization::Config::Deployment;

// Gives each test its own preferences folder and an empty deployment. The process id and test name
// in the folder's name keep tests that run side by side from sharing stored values.
class MonetizationPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tidelark-monetization-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run under the same name would bring its stored values along, so
    // it goes first.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    eng::ResetPrefsForTests(folder_.string());
    AppCoreData::SetDeployment({});
  }
  void TearDown() override {
    AppCoreData::SetDeployment({});
    // The preferences are moved off the folder before it is deleted, so they no longer point at a
    // path that is gone.
    eng::ResetPrefsForTests();
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

// Covers what reads back when nothing was stored, and then how odd stored values are read. Of the
// numbers tried for IsAdsShow, 1 alone means yes; 5 and -1 read as no, just like 0.
TEST_F(MonetizationPrefs, DefaultsAndStoredValues) {
  // A device that never reached the service.
  EXPECT_TRUE(AppCoreData::IsAdsShow());
  EXPECT_EQ(AppCoreData::AdsPriority(), 3);
  EXPECT_EQ(AppCoreData::RatePriority(), 4);
  EXPECT_EQ(AppCoreData::AdSequence(), "F|U");
  EXPECT_EQ(AppCoreData::AdSequenceArray(), (std::vector<std::string>{"F", "U"}));

  const struct {
    int stored;
    bool reads;
  } shows[] = {{1, true}, {0, false}, {5, false}, {-1, false}};
  for (auto c : shows) {
    eng::Prefs().SetInt("IsAdsShow", c.stored);
    EXPECT_EQ(AppCoreData::IsAdsShow(), c.reads) << "stored IsAdsShow " << c.stored;
  }
  // The sequence comes back in upper case, and two bars in a row keep an empty entry between them:
  // F, empty, U, which makes three.
  AppCoreData::SetAdSequence("f||u");
  EXPECT_EQ(AppCoreData::AdSequence(), "F||U");
  EXPECT_EQ(AppCoreData::AdSequenceArray().size(), 3u);
  AppCoreData::SetAdSequence("");
  EXPECT_EQ(AppCoreData::AdSequenceArray(), (std::vector<std::string>{""}))
      << "an empty sequence is one empty entry";
}

// Host, URLs and mail address end up inside requests or links, so a value carrying a path, a
// scheme, a user part, a space or a line break where none belongs is refused. One bad value
// refuses the whole deployment, and the error text then says why.
TEST_F(MonetizationPrefs, DeploymentValuesCannotBendTheRequest) {
  const struct {
    const char* json;
    bool accepted;
  } cases[] = {
      {R"({"configHost": "config.example.com"})", true},
      {R"({"configHost": "config.example.com:8443", "analyticsUrl": "https://a.example/e"})", true},
      {R"({"configHost": "evil.example/steal?x="})", false},
      {R"({"configHost": "https://config.example.com"})", false},
      {R"({"configHost": "user@config.example.com"})", false},
      {R"({"configHost": "config.example.com:99999"})", false},
      {R"({"analyticsUrl": "http://a.example/e"})", false},
      {R"({"contactEmail": "help@example.com?cc=x"})", false},
      {R"({"requestTimeoutSeconds": 0})", false},
      {R"({"networkF": {"loadSeconds": -1}})", false},
      {R"({"analyticsUrl": "https://a.example/e\nHost: b"})", false},
      {R"({"privacyUrl": "https://a.example/privacy page"})", false},
      {R"({"contactEmail": "help@example.com\r\nBcc: x"})", false},
      {R"({"hostname": "x"})", true},  // a misspelt key is named, not fatal
  };
  for (const auto& c : cases) {
    std::string error;
    auto d = TavroMonetization::Config::ReadDeployment(nlohmann::json::parse(c.json), error);
    EXPECT_EQ(d.has_value(), c.accepted) << c.json << ": " << error;
    if (!c.accepted) {
      EXPECT_FALSE(error.empty()) << c.json;
    }
  }
  // The warnings argument is optional: the loop above leaves it out and the unknown key is
  // accepted all the same.
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(TavroMonetization::Config::ReadDeployment(
      nlohmann::json::parse(R"({"hostname": "x", "contactEmail": "a@b.example"})"), error,
      &warnings));
  EXPECT_EQ(warnings, (std::vector<std::string>{"unknown key \"hostname\" is ignored"}));
  // Sizes past any real address.
  for (const char* key : {"contactEmail", "analyticsUrl", "privacyUrl"}) {
    // Each value has a proper form, so its length is the one thing that can be refused: the mail
    // address has 310 characters and each URL 4018.
    std::string value = std::string(key) == "contactEmail"
                            ? std::string(300, 'a') + "@b.example"
                            : "https://a.example/" + std::string(4000, 'a');
    EXPECT_FALSE(TavroMonetization::Config::ReadDeployment(nlohmann::json{{key, value}}, error))
        << key;
    // The error text has to name the key, which also tells this refusal from a message left in the
    // same string by the previous round.
    EXPECT_NE(error.find(key), std::string::npos) << error;
  }
  Deployment d;
  d.configHost = "config.example.com";
  AppCoreData::SetDeployment(d);
  EXPECT_EQ(AppCoreData::ApiURL(),
            "https://config.example.com/Apps/AppController/GetAppData.php?appId="
            "com.morvane.tidelark");
}

// A 2xx answer that is half broken: each setting that does not read keeps its stored value,
// whole numbers read whatever their JSON form, and a priority below 1 is stored as 1.
TEST_F(MonetizationPrefs, EachSettingOfAnAnswerStandsOnItsOwn) {
  // The three numbers and the sequence are what must be stored afterwards. 1, 7, 8 and "F|U" are
  // the values set before the answer, so a row that repeats them expects nothing to change. The
  // last row shows the other outcome: 0 and -3 are readable numbers, so they do not keep 7 and 8
  // but are raised to 1, and its empty sequence is stored as given.
  const struct {
    const char* body;
    int show, ads, rate;
    const char* sequence;
    const char* logged;  // in the line about kept values, "" for none
  } cases[] = {
      {R"([{"adsShow": 0, "adsPriority": 5, "ratePriority": 6, "adsSequence": "u"}])", 0, 5, 6, "U",
       ""},
      {R"([{"adsShow": "0", "adsPriority": "5", "ratePriority": 6.0, "adsSequence": "u"}])", 0, 5,
       6, "U", ""},
      {R"([{"appId": "x"}])", 1, 7, 8, "F|U",
       "kept the stored value for adsShow, adsPriority, ratePriority, adsSequence"},
      {R"([{"adsShow": true, "adsPriority": 2.5, "ratePriority": "soon", "adsSequence": 3}])", 1, 7,
       8, "F|U", "adsShow, adsPriority, ratePriority, adsSequence"},
      {R"([{"adsShow": 0, "adsPriority": 0, "ratePriority": -3, "adsSequence": ""}])", 0, 1, 1, "",
       "adsPriority 0 (as 1), ratePriority -3 (as 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    eng::Prefs().DeleteAll();
    AppCoreData::SetIsAdsShow(true);
    // 7 and 8 differ from the defaults 3 and 4, so a kept value cannot be mistaken for one that
    // was lost and read as its default.
    AppCoreData::SetAdsPriority(7);
    AppCoreData::SetRatePriority(8);
    AppCoreData::SetAdSequence("F|U");
    eng::LogCapture log;
    // The answer is handed over directly, with no server involved. The result is true even when no
    // setting could be read, so it does not tell whether anything was stored.
    EXPECT_TRUE(MonetizationManager::StoreAdsData(false, 200, c.body));
    EXPECT_EQ(AppCoreData::IsAdsShow(), c.show == 1);
    EXPECT_EQ(AppCoreData::AdsPriority(), c.ads);
    EXPECT_EQ(AppCoreData::RatePriority(), c.rate);
    EXPECT_EQ(AppCoreData::AdSequence(), c.sequence);
    if (*c.logged)
      EXPECT_TRUE(log.Contains(c.logged));
    else
      EXPECT_FALSE(log.Contains("kept the stored value"));
  }
  // A zero stored by an older version reads as 1: "one in n" never lets every draw through.
  eng::Prefs().SetInt("AdsPriority", 0);
  // These values go in through the preferences, past the setters, so the lower limit must also be
  // applied when a priority is read.
  eng::Prefs().SetInt("RatePriority", -2);
  EXPECT_EQ(AppCoreData::AdsPriority(), 1);
  EXPECT_EQ(AppCoreData::RatePriority(), 1);
}

// One source for the app's id: what app.properties says is what the service is asked about.
TEST_F(MonetizationPrefs, TheServiceIsAskedAboutTheAppIdOfAppProperties) {
  std::string text =
      eng::ReadFileText(std::string(TIDELARK_SOURCE_ASSETS) + "/../app.properties").value_or("");
  auto at = text.find("\nappId=");
  ASSERT_NE(at, std::string::npos) << text;
  // Seven is the length of the searched text, line break included. If it is found at 10 and the
  // line reads appId=x.y, the value starts at 17, the next line break is at 20, and 20 - 10 - 7
  // gives 3 characters. The second search starts at at + 1 so that it does not find the same line
  // break again.
  std::string appId = text.substr(at + 7, text.find('\n', at + 1) - at - 7);
  Deployment d;
  d.configHost = "config.example.com";
  AppCoreData::SetDeployment(d);
  EXPECT_EQ(AppCoreData::ApiURL(),
            "https://config.example.com/Apps/AppController/GetAppData.php?appId=" + appId);
}

// What the preferences hold after one fetch; nullopt for a key never written.
struct Stored {
  std::optional<int> isAdsShow, adsPriority, ratePriority;
  std::optional<std::string> adSequence;
};
// HasKey is asked before each read because a getter answers a missing key with its fallback, which
// would hide the difference between never written and written. The fallbacks -99 and "?" match no
// expected value.
Stored ReadStored() {
  Stored s;
  auto& p = eng::Prefs();
  if (p.HasKey("IsAdsShow")) s.isAdsShow = p.GetInt("IsAdsShow", -99);
  if (p.HasKey("AdsPriority")) s.adsPriority = p.GetInt("AdsPriority", -99);
  if (p.HasKey("RatePriority")) s.ratePriority = p.GetInt("RatePriority", -99);
  if (p.HasKey("AdSequence")) s.adSequence = p.GetString("AdSequence", "?");
  return s;
}

// Runs the manager's real fetch against a server in the same process. The order in TearDown
// matters: the world goes first, then the HTTP workers get up to 10 s to finish, and only then
// does the base class remove the preferences folder.
class MonetizationFetch : public MonetizationPrefs {
 protected:
  void SetUp() override {
    MonetizationPrefs::SetUp();
    // A client that honours these variables would send the request to a proxy instead of the
    // loopback server.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
    // Stops the test here if the server reports a problem, since each fetch would then fail for a
    // reason that has nothing to do with the test.
    ASSERT_EQ(server_.problem(), "");
    Deployment d;
    d.configHost = server_.host();
    // The server's certificate is checked against this file, so the request goes through real
    // certificate checking.
    d.caFile = server_.caFile();
    // Well below the 4 s the slow mode takes to answer, so that mode ends in a time-out.
    d.requestTimeoutSeconds = 1;
    AppCoreData::SetDeployment(d);
    eng::Time::Reset();
  }
  void TearDown() override {
    world_.Clear();
    EXPECT_TRUE(eng::WaitForHttpWorkers(10s));
    MonetizationPrefs::TearDown();
  }

  // Creates the manager (which starts the fetch) and runs frames until the fetch is over;
  // returns the longest frame in real time.
  std::chrono::steady_clock::duration Fetch() {
    // Adding the component starts the request. No other manager may be alive at this point, as a
    // second one destroys itself and the check below would fail.
    auto* manager = world_.CreateObject("MonetizationManager")->Add<MonetizationManager>();
    EXPECT_EQ(MonetizationManager::Instance(), manager);
    std::chrono::steady_clock::duration longest{};
    auto deadline = std::chrono::steady_clock::now() + 15s;
    // The deadline runs on real time because the network does; a fetch that hangs ends the loop
    // after 15 s and fails the check that follows it.
    while (manager->fetchState == "waiting" && std::chrono::steady_clock::now() < deadline) {
      auto before = std::chrono::steady_clock::now();
      world_.Frame();
      // Measured before the sleep, so the pause between frames does not count towards the longest
      // frame.
      longest = std::max(longest, std::chrono::steady_clock::now() - before);
      ++frames_;
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_NE(manager->fetchState, "waiting") << "the fetch never ended";
    return longest;
  }

  https_test::HttpsServer server_;
  eng::World world_;
  int frames_ = 0;
};

// Each mode makes the server answer differently. An answer is stored in full or not at all in
// these cases, and a refused one must leave the keys unwritten, not filled with defaults.
TEST_F(MonetizationFetch, WhatEachAnswerStores) {
  const Stored nothing{};
  const struct {
    const char* mode;
    Stored stored;
  } cases[] = {
      {"good", {1, 2, 5, "U|F"}},
      {"lower", {1, 2, 5, "U|F"}},  // the sequence is stored upper-cased
      {"adsShow2", {0, 2, 5, "U|F"}},
      {"brackets", {1, 2, 5, "F|U"}},  // brackets inside values go with the array's
      {"invalid", nothing},
      {"error500", nothing},  // an error status is no answer, whatever its body
      {"slow", nothing},      // past the time-out
      {"huge", nothing},      // past the size cap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Without this, values stored by the previous mode would pass for the result of the current
    // one.
    eng::Prefs().DeleteAll();
    server_.SetMode(c.mode);
    eng::LogCapture log;
    Fetch();
    Stored s = ReadStored();
    EXPECT_EQ(s.isAdsShow, c.stored.isAdsShow);
    EXPECT_EQ(s.adsPriority, c.stored.adsPriority);
    EXPECT_EQ(s.ratePriority, c.stored.ratePriority);
    EXPECT_EQ(s.adSequence, c.stored.adSequence);
    // A present IsAdsShow stands for a stored answer, since each row of the table is either
    // complete or empty.
    if (c.stored.isAdsShow) {
      EXPECT_TRUE(log.Contains("[error] Name: Tide"));
      EXPECT_TRUE(log.Contains(
          " | IsAdsShow: " + std::string(*c.stored.isAdsShow ? "True" : "False") +
          " | AdsSequence: " + *c.stored.adSequence + " | AdsPriority: 2 | RatePriority: 5"))
          << "the summary line";
      // The stored values are on disk, not only in memory.
      eng::ResetPrefsForTests(folder_.string());
      // The preferences were just reopened from the folder, so this value can come from nowhere
      // but the disk.
      EXPECT_EQ(ReadStored().adSequence, c.stored.adSequence);
    }
    // Ends this manager, so that the one made for the next mode becomes the instance and sends its
    // own request.
    world_.Clear();
  }
}

TEST_F(MonetizationFetch, NoFrameWaitsForTheNetwork) {
  server_.SetMode("slow");  // answers after 4 s; the request gives up after 1 s
  auto longest = Fetch();
  EXPECT_GT(frames_, 20) << "frames kept coming while the request hung";
  // The request hangs for about 1 s before it gives up, so a frame that waited for it would go far
  // beyond 250 ms.
  EXPECT_LT(longest, 250ms) << "a frame waited for the network";
  // A time-out writes nothing, so the key must still be missing.
  EXPECT_FALSE(eng::Prefs().HasKey("IsAdsShow"));
}

TEST_F(MonetizationFetch, OneRequestPerLaunch) {
  // The summary of a stored answer is logged at error level, so the test announces it beforehand.
  test_support::ExpectedLog expectedLog({"Name: Tidelark | ID: "});
  server_.SetMode("good");
  Fetch();
  // Proves that the first fetch arrived with 2. The test then stores 7, so a second fetch would
  // show by turning it back into 2.
  ASSERT_EQ(eng::Prefs().GetInt("AdsPriority", 0), 2);
  // Loading the first scene again makes a second manager: it destroys itself, asks nothing, and
  // the first keeps its state.
  MonetizationManager* first = MonetizationManager::Instance();
  // A mark on the first manager: a replacement would start without it.
  first->interstitialASIndex = 1;
  eng::Prefs().SetInt("AdsPriority", 7);
  auto* copy = world_.CreateObject("MonetizationManager")->Add<MonetizationManager>();
  // Read before any frame has run: the copy already knows that it is not the one in charge and has
  // sent no request.
  EXPECT_EQ(copy->fetchState, "none");
  world_.Frame();
  EXPECT_EQ(MonetizationManager::Instance(), first);
  EXPECT_EQ(first->interstitialASIndex, 1);
  // The lookup by name must find the first manager's object, although the copy was created under
  // the same name.
  EXPECT_EQ(world_.FindByName("MonetizationManager"), &first->gameObject());
  EXPECT_EQ(eng::Prefs().GetInt("AdsPriority", 0), 7) << "no second fetch overwrote it";
}

}  // namespace
