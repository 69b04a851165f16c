// The rate prompt and the analytics queue.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/platform/AppInfo.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/OsServices.h"
#include "engine/platform/Preferences.h"
#include "monetization/AnalyticsQueue.h"
#include "monetization/AppCoreData.h"
#include "monetization/GAManager.h"
#include "monetization/RatePopup.h"
#include "monetization/TavroRateManager.h"
#include "support/expected_log.h"
#include "support/https_server.h"
#include "test_monetization_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TavroRate::TavroRateManager;
using TavroRate::Core::RatePopup;
namespace Config = TavroMonetization::Config;

// Extends OnlineGame, which keeps the network reachable and answers random draws from draw. URLs
// the game opens land in opened, so a test reads them back.
class RatePrompt : public monetization_test::OnlineGame {
 protected:
  void SetUp() override {
    OnlineGame::SetUp();
    // Returning true tells the caller that the URL was opened. The lambda captures this, so
    // TearDown has to take it out again before the fixture is gone.
    eng::SetOpenURLHandler([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    Start("Entry");
    Frames(1);
    // After the main menu's manager has read the shipped deployment.
    Config::Deployment d;
    d.contactEmail = "help@morvane.example";
    Config::AppCoreData::SetDeployment(d);
  }
  void TearDown() override {
    // Replaces the capturing handler with an empty one while the fixture still exists.
    eng::SetOpenURLHandler({});
    OnlineGame::TearDown();
  }
  // Asks for the prompt the way the game does, gives it one frame, then returns whichever prompt
  // is up. Null means the offer was refused; a prompt left from an earlier call is returned as
  // well, so a caller that expects a refusal needs none on screen.
  RatePopup* Offer() {
    TavroRateManager::ShowRatePopup();
    Frames(1);
    return RatePopup::Instance();
  }
  // Draws the row of faces as text, '*' where the face shows its enabled sprite and '.' elsewhere.
  // With Star at 2 the result is "***..". It reads the sprites through popup(), so a prompt must
  // be up.
  std::string Lit() {
    std::string lit;
    for (int i = 0; i < 5; ++i) {
      auto* face = Find("RatePopup/RatePanel/Face" + std::to_string(i))->Get<eng::Image>();
      lit += face->sprite == popup()->emojisEnable[std::size_t(i)] ? '*' : '.';
    }
    return lit;
  }
  RatePopup* popup() { return RatePopup::Instance(); }

  std::vector<std::string> opened;
};

TEST_F(RatePrompt, OfferedOnlyWhileNotRatedAndOnline) {
  ASSERT_TRUE(TavroRateManager::Instance()) << "the main menu holds the rate manager";
  struct Case {
    const char* what;
    int rated;
    bool reachable;
    int draw;
    bool shown;
    int draws;
  };
  // The accepted case has to stay last. The three refusals leave nothing on screen, while the
  // accepted one leaves a prompt that a later Offer() would return, and the second offer below
  // builds on it.
  const Case cases[] = {
      {"rated", 1, true, 0, false, 0},
      {"offline", 0, false, 0, false, 0},
      {"the draw is not 0", 0, true, 3, false, 1},
      {"all clear", 0, true, 0, true, 1},
  };
  for (const Case& c : cases) {
    eng::Prefs().SetInt("IsAppRated", c.rated);
    eng::SetNetworkReachableOverride(c.reachable);
    draw = c.draw;
    // The fixture's counter adds up over the whole test, so each case starts it from 0.
    draws = 0;
    EXPECT_EQ(Offer() != nullptr, c.shown) << c.what;
    EXPECT_EQ(draws, c.draws) << c.what << ": the draw comes only after the first two checks";
  }
  // A second offer while the prompt is up leaves one prompt.
  RatePopup* first = popup();
  // All conditions still allow an offer here: not rated, reachable, draw 0. What holds back a
  // second prompt is the one already up.
  Offer();
  Frames(1);
  EXPECT_EQ(popup(), first);
  int prompts = 0;
  // Instance() names a single prompt and could hide a duplicate, so the objects themselves are
  // counted. The list can hold empty slots and objects already destroyed, and both are skipped.
  for (auto& o : runtime.world().objects())
    if (o && !o->destroyed() && o->Get<RatePopup>()) ++prompts;
  EXPECT_EQ(prompts, 1);
}

TEST_F(RatePrompt, FacesLightUpToTheChoiceAndUnlockTheRateButton) {
  ASSERT_TRUE(Offer());
  auto* rate = Find("RatePopup/RatePanel/Rate")->Get<eng::Button>();
  EXPECT_FALSE(rate->interactable) << "no rating before a face is chosen";
  EXPECT_EQ(Lit(), ".....");
  // A tap on the locked button must neither leave the panel nor open a URL.
  Tap("RatePopup/RatePanel/Rate");
  EXPECT_TRUE(Shown("RatePopup/RatePanel")) << "the rate button did nothing";
  EXPECT_TRUE(opened.empty());
  const struct {
    int star;
    const char* lit;
  } cases[] = {{0, "*...."}, {4, "*****"}, {2, "***.."}};
  // The order matters: going from face 4 down to face 2 shows that faces 3 and 4 go dark again,
  // not only that faces light up. Star counts from 0, so Star 2 means three lit faces.
  for (auto c : cases) {
    Tap("RatePopup/RatePanel/Face" + std::to_string(c.star));
    EXPECT_EQ(Lit(), c.lit) << "face " << c.star;
    EXPECT_EQ(popup()->Star, c.star);
  }
  EXPECT_TRUE(rate->interactable);
  EXPECT_EQ(TextOf("RatePopup/RatePanel/Rate"), "RATE");
  auto white = Find("RatePopup/RatePanel/Rate")->Get<eng::Text>()->color;
  // Three colour channels at 1 each add up to exactly 3.
  EXPECT_EQ(white.r + white.g + white.b, 3.0f) << "the caption turns white";
}

TEST_F(RatePrompt, HappyPlayersGoToTheStoreOthersWriteToUs) {
  // These two values sit on either side of the limit: Star 1 is two faces and leads to the mail,
  // Star 2 is three faces and leads to the store.
  for (int star : {1, 2}) {
    // The first pass leaves the preference at 1, which would refuse the offer of the second pass.
    eng::Prefs().SetInt("IsAppRated", 0);
    ASSERT_TRUE(Offer());
    Tap("RatePopup/RatePanel/Face" + std::to_string(star));
    Tap("RatePopup/RatePanel/Rate");
    EXPECT_FALSE(Shown("RatePopup/RatePanel"));
    EXPECT_TRUE(Shown("RatePopup/ThanksPanel"));
    EXPECT_EQ(eng::Prefs().GetInt("IsAppRated", 0), 1);
    Tap("RatePopup/ThanksPanel/Close");
    // Closing gets a frame to take effect before the instance is looked up.
    Frames(1);
    EXPECT_FALSE(popup()) << "closed for good";
    // Network and draw would still allow an offer, so the refusal comes from the stored
    // preference.
    EXPECT_FALSE(Offer()) << "once rated, never again";
  }
  ASSERT_EQ(opened.size(), 2u);
  // Decoded, the body reads "App Name: Tidelark", a <br/>, "App Version: " with the running
  // version, and two more <br/>. The version comes from GetAppInfo, so a release does not break
  // the test.
  EXPECT_EQ(opened[0],
            "mailto:help@morvane.example?subject=Feedback&body=App%20Name%3A%20Tidelark%3Cbr%2F%3E"
            "App%20Version%3A%20" +
                eng::GetAppInfo().version + "%3Cbr%2F%3E%3Cbr%2F%3E")
      << "two faces: the feedback mail";
  EXPECT_EQ(opened[1], "market://details?id=com.morvane.tidelark") << "three faces: the store";
  // Spaces never reach a mail body as "+".
  EXPECT_EQ(RatePopup::EscapeURL("Tide lark + more"), "Tide%20lark%20%2B%20more");
}

TEST_F(RatePrompt, ThePromptOutlivesASceneLoad) {
  ASSERT_TRUE(Offer());
  Tap("RatePopup/RatePanel/Face3");
  // A face is chosen before the load, so a prompt rebuilt in the new scene would show up as a lost
  // Star.
  runtime.world().LoadScene("Settings");
  Frames(2);
  ASSERT_EQ(Scene(), "Settings");
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->Star, 3);
  EXPECT_TRUE(Shown("RatePopup/RatePanel"));
}

// --- analytics ---

class Analytics : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy named in the environment could draw the requests away from the local server. The
    // variables stay unset for the rest of the process.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
    // The process id keeps test runs going on side by side out of each other's queue files.
    // Removing the folder first clears what an earlier run with the same id may have left.
    folder_ = fs::temp_directory_path() / ("tidelark-analytics-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // A fatal failure here makes googletest skip the test body, so no test runs against a server
    // that did not start.
    ASSERT_EQ(server_.problem(), "");
    options_ = server_.Options();
    // Shorter than the 10 s waits in Run and TearDown, so a stuck request times out before they
    // give up.
    options_.totalTimeout = 5s;
  }
  void TearDown() override {
    // A queue destroyed in mid-send can leave a request running. It has to end while the server, a
    // member destroyed after TearDown, is still there.
    EXPECT_TRUE(eng::WaitForHttpWorkers(10s));
    fs::remove_all(folder_);
  }
  std::string QueueFile() const { return (folder_ / "analytics.json").string(); }
  // Frames of the game, each 5 minutes after the last so the pause after a failure never holds
  // the test, each waiting until nothing is in flight.
  void Run(TavroMonetization::AnalyticsQueue& queue, int frames) {
    for (int i = 0; i < frames; ++i) {
      auto deadline = std::chrono::steady_clock::now() + 10s;
      // The 300 is game time handed in as an argument, so three frames stand for 15 minutes
      // without waiting for them.
      queue.Update(300, server_.Url("/analytics"), options_);
      while (queue.sending() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
        // Zero elapsed time lets the queue pick up the answer without moving its retry clock. If
        // the deadline passes, the loop just ends and the caller's expectations show the failure.
        queue.Update(0, server_.Url("/analytics"), options_);
      }
    }
  }
  fs::path folder_;
  https_test::HttpsServer server_;
  eng::HttpOptions options_;
};

TEST_F(Analytics, TheQueueSurvivesRestartsAndSendsEachEventOnce) {
  server_.SetAnalyticsStatus(503);
  {
    TavroMonetization::AnalyticsQueue queue(QueueFile());
    for (const char* level : {"1-1", "1-2", "1-3"})
      queue.RecordProgressionStart(level);
    Run(queue, 3);
    EXPECT_EQ(queue.pending(), 3u) << "refused batches stay queued";
    // One failure for each frame shows that every one of the three frames really tried to send.
    EXPECT_EQ(queue.failures(), 3);
    queue.RecordProgressionStart("2-1");
    queue.Update(300, server_.Url("/analytics"), options_);
    EXPECT_TRUE(queue.sending()) << "the quit comes mid-send";
  }
  server_.SetAnalyticsStatus(200);
  {
    TavroMonetization::AnalyticsQueue restarted(QueueFile());
    // Three refused events plus the one recorded before the quit; the second queue can know them
    // only from the file.
    EXPECT_EQ(restarted.pending(), 4u) << "nothing lost over the restart";
    Run(restarted, 2);
    EXPECT_EQ(restarted.pending(), 0u);
    EXPECT_EQ(restarted.sentCount(), 4);
  }
  // A third queue on the same file shows that sent events were removed from disk too, not only
  // from memory. Running it would add duplicates to the list below if any were left.
  TavroMonetization::AnalyticsQueue again(QueueFile());
  EXPECT_EQ(again.pending(), 0u);
  Run(again, 2);

  nlohmann::json batches = server_.Received();
  std::vector<std::string> levels;
  std::set<std::string> ids;
  // How events are split into batches is left open; the loop joins them in order of arrival.
  for (const auto& batch : batches) {
    EXPECT_EQ(batch["game"], "com.morvane.tidelark");
    for (const auto& e : batch["events"]) {
      levels.push_back(e["progression"]);
      ids.insert(e["id"].get<std::string>());
      EXPECT_EQ(e["event"], "progression");
      EXPECT_EQ(e["status"], "start");
      // What an event holds, and nothing about the player or the device.
      std::set<std::string> keys;
      for (auto& [k, v] : e.items())
        keys.insert(k);
      // Comparing the whole key set makes an added field fail the test just as a missing one does.
      EXPECT_EQ(keys, (std::set<std::string>{"id", "event", "status", "progression", "time",
                                             "appVersion"}));
    }
  }
  EXPECT_EQ(levels, (std::vector<std::string>{"1-1", "1-2", "1-3", "2-1"}))
      << "every event once, in order";
  // A set drops duplicates, so four entries mean four different ids.
  EXPECT_EQ(ids.size(), 4u);
}

TEST_F(Analytics, ABrokenQueueFileIsKeptAsideNotLost) {
  test_support::ExpectedLog expectedLog({"is not a queue of events", "event(s) that do not read"});
  const char* broken[] = {
      "{\"events\": [1, 2",  // cut short
      "[]",
      R"({"events": [{"id": "a", "event": "progression", "status": "start",
                      "progression": "1-1", "time": "soon", "appVersion": "0.1.0"}]})",
  };
  // The three texts fail at different depths: JSON that does not parse, JSON of the wrong shape,
  // and a proper list whose single event has words where the time belongs.
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(eng::WriteFileAtomic(QueueFile(), std::string(text)));
    TavroMonetization::AnalyticsQueue queue(QueueFile());
    EXPECT_EQ(queue.pending(), 0u);
    // The passes share one folder, so .bad must hold the text of the current pass even though
    // earlier copies exist.
    EXPECT_EQ(eng::ReadFileText(QueueFile() + ".bad").value_or(""), text);
    // A rejected file must leave a working queue behind: a new event is recorded, written and read
    // back.
    queue.RecordProgressionStart("1-1");
    queue.Flush();
    TavroMonetization::AnalyticsQueue reread(QueueFile());
    EXPECT_EQ(reread.pending(), 1u);
  }
}

// What a queue file from elsewhere cannot do: take all the memory, lose the good events with a
// bad one, or overwrite the copy kept of an earlier broken file.
TEST_F(Analytics, AQueueFileIsReadWithinBoundsEventByEvent) {
  // Builds an event with the same six fields the queue writes; only id and progression vary.
  auto event = [](const std::string& id, const char* progression) {
    return nlohmann::json{{"id", id},           {"event", "progression"},
                          {"status", "start"},  {"progression", progression},
                          {"time", 1700000000}, {"appVersion", "0.1.0"}};
  };
  // One bad event among good ones: the good stay, the file is kept aside as it was.
  nlohmann::json mixed = {{"events", {event("a", "1-1"), {{"id", 3}}, event("b", "1-2")}}};
  ASSERT_TRUE(eng::WriteFileAtomic(QueueFile(), mixed.dump()));
  {
    eng::LogCapture log;
    TavroMonetization::AnalyticsQueue queue(QueueFile());
    EXPECT_EQ(queue.pending(), 2u);
    EXPECT_TRUE(log.Contains("1 event(s) that do not read")) << "the drop is logged";
    queue.Flush();
    // The copy matches byte for byte, so the event that was dropped can still be found there.
    EXPECT_EQ(eng::ReadFileText(QueueFile() + ".bad").value_or(""), mixed.dump());
    EXPECT_EQ(TavroMonetization::AnalyticsQueue(QueueFile()).pending(), 2u)
        << "the file now holds the good ones only";
  }
  // A second broken file does not overwrite the first one's copy.
  test_support::ExpectedLog expectedLog({"is not a queue of events", "is larger than"});
  ASSERT_TRUE(eng::WriteFileAtomic(QueueFile(), std::string("{broken")));
  EXPECT_EQ(TavroMonetization::AnalyticsQueue(QueueFile()).pending(), 0u);
  EXPECT_EQ(eng::ReadFileText(QueueFile() + ".bad").value_or(""), "{broken");
  // The newest broken file takes the plain .bad name, and the earlier copy is found under .bad.1.
  EXPECT_EQ(eng::ReadFileText(QueueFile() + ".bad.1").value_or(""), mixed.dump());

  // Past the size cap: set aside unread.
  std::string huge =
      "{\"events\": [" + std::string(TavroMonetization::AnalyticsQueue::kMaxFileBytes, ' ') + "]}";
  // The padding is blank space inside valid JSON, and the brackets and key put the file 14 bytes
  // over the cap. Only its size can be the reason to refuse it.
  ASSERT_TRUE(eng::WriteFileAtomic(QueueFile(), huge));
  EXPECT_EQ(TavroMonetization::AnalyticsQueue(QueueFile()).pending(), 0u);
  EXPECT_FALSE(fs::exists(QueueFile()));
  // The full size shows that the file was set aside whole, not cut at the cap.
  EXPECT_EQ(fs::file_size(QueueFile() + ".bad"), huge.size());

  // A queue longer than the cap keeps its newest events.
  nlohmann::json many = {{"events", nlohmann::json::array()}};
  const std::size_t extra = 3;
  // Ids run upwards from "0", so with three events too many the survivors start at "3".
  for (std::size_t i = 0; i < TavroMonetization::AnalyticsQueue::kMaxEvents + extra; ++i)
    many["events"].push_back(event(std::to_string(i), "1-1"));
  ASSERT_TRUE(eng::WriteFileAtomic(QueueFile(), many.dump()));
  TavroMonetization::AnalyticsQueue capped(QueueFile());
  EXPECT_EQ(capped.pending(), TavroMonetization::AnalyticsQueue::kMaxEvents);
  server_.SetAnalyticsStatus(200);
  Run(capped, 1);
  nlohmann::json batches = server_.Received();
  ASSERT_FALSE(batches.empty());
  EXPECT_EQ(batches[0]["events"][0]["id"], std::to_string(extra)) << "the oldest were dropped";
}

// The intro reports each level start to the service the main menu set up.
class AnalyticsFlow : public flow_test::Game {};

TEST_F(AnalyticsFlow, EachLevelStartIsQueued) {
  Start("Entry");
  Frames(1);
  ASSERT_TRUE(TavroMonetization::GAManager::Instance());
  // The save has to be in place before the loader runs; its leading 1 and 2 come back below as
  // progression "1-2".
  Save({1, 2, 2, 0, 0, 0, 0, 0});
  runtime.world().LoadScene("SceneLoader");
  Frames(3);
  const auto* queue = TavroMonetization::GAManager::Instance()->queue();
  ASSERT_TRUE(queue);
  // Several frames have passed, yet the level start is queued once and not once per frame.
  EXPECT_EQ(queue->pending(), 1u);
  EXPECT_EQ(queue->lastProgression(), "1-2");
  // The queue writes into the fixture's own folder, so the test leaves real player data alone.
  EXPECT_EQ(queue->path(), (folder / "analytics.json").string());
  queue->Flush();
  EXPECT_TRUE(fs::exists(folder / "analytics.json"));
}

}  // namespace
