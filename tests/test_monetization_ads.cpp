// The ad manager and the places in play that ask it for ads, headless with the real scenes: the
// manager lives on the main menu, its two local networks show the game's own house ads.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/Time.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/OsServices.h"
#include "engine/platform/Preferences.h"
#include "game/core/Bindings.h"
#include "game/core/RunState.h"
#include "monetization/AppCoreData.h"
#include "monetization/HouseAd.h"
#include "monetization/HouseAdNetwork.h"
#include "monetization/LoadingCanvas.h"
#include "monetization/MonetizationManager.h"
#include "monetization/MonetizationTrace.h"
#include "test_monetization_fixture.h"

namespace {

using flow_test::GameData;
using game::PlayerController;
using game::PlayPause;
using TavroMonetization::HouseAd;
using TavroMonetization::MonetizationManager;
using TavroMonetization::Config::MonetizationNetwork;
namespace Config = TavroMonetization::Config;

// Tests call Menu first: ShownAd and Loading go straight through MonetizationManager::Instance(),
// so a manager must exist before they run. Load times and expected delays are counted in the
// frames a test runs, which lets it place checks just before and just after a moment.
class Ads : public monetization_test::OnlineGame {
 protected:
  // The main menu with its manager, networks loading in `loadF` and `loadU` seconds.
  MonetizationManager& Menu(float loadF = 0.5f, float loadU = 0.5f) {
    Start("Entry");
    Frames(1);
    MonetizationManager* m = MonetizationManager::Instance();
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void and this one returns a reference.
    EXPECT_TRUE(m) << "the main menu holds the ad manager";
    // The load times are set before a test makes a request. With the default 0.5 s, a check 0.6 s
    // after the request finds the ad up.
    m->houseNetworkF()->settings().loadSeconds = loadF;
    m->houseNetworkU()->settings().loadSeconds = loadU;
    return *m;
  }
  // Asks network F first and U second, and returns the ad component of the first that has one up;
  // null when neither does.
  HouseAd* ShownAd() {
    MonetizationManager* m = MonetizationManager::Instance();
    for (auto* n : {m->houseNetworkF(), m->houseNetworkU()})
      if (n->shownAd()) return n->shownAd()->Get<HouseAd>();
    return nullptr;
  }
  // The overlay object outlives a wait and is only hidden, so being non-null is not enough; it
  // must also be active.
  bool Loading() {
    MonetizationManager* m = MonetizationManager::Instance();
    return m->loadingAd && m->loadingAd->activeInHierarchy();
  }
  // Counts hidden overlays too, because it never asks whether one is active. That is how a test
  // tells reuse from a new overlay per request. Empty slots and destroyed objects still in the
  // list are passed over.
  int LoadingOverlays() {
    int n = 0;
    for (auto& o : runtime.world().objects())
      if (o && !o->destroyed() && o->Get<TavroMonetization::Core::LoadingCanvas>()) ++n;
    return n;
  }

  // One whole frame (input, UI, world, queue, sound) with `key` pressed in it.
  void Press(eng::Key key) {
    // The hook is dropped after one frame and the key then released by hand, so a later Press of
    // the same key counts as a new press and not as one long hold.
    runtime.injectInput = [key](eng::InputState& in) { in.SetKey(key, true); };
    Frames(1);
    runtime.injectInput = {};
    runtime.input().SetKey(key, false);
  }
  nlohmann::json TraceAds() {
    nlohmann::json line;
    TavroMonetization::TraceMonetization(runtime.world(), line);
    return line["ads"];
  }
};

// With "F|U" the index goes 0, 1, 2. The third request finds 2, one past the last entry, wraps to
// 0, picks F and leaves 1; the fourth picks U and leaves 2. The wrap therefore happens at the next
// request, not when the end is reached, which is why 2 is the value expected after four requests.
TEST_F(Ads, SuccessiveRequestsWalkTheSequenceWhenBothNetworksFail) {
  MonetizationManager& m = Menu();
  m.houseNetworkF()->settings().failLoad = true;
  m.houseNetworkU()->settings().failLoad = true;
  ASSERT_EQ(Config::AppCoreData::AdSequence(), "F|U");
  std::vector<std::string> tried;
  for (int i = 0; i < 4; ++i) {
    // Neither network can show an ad here, so a call to the close callback is a failure in itself.
    MonetizationManager::ShowInterstitialAd({}, [] { ADD_FAILURE() << "no ad, no close"; });
    tried.push_back(TavroMonetization::NetworkName(m.interstitialMN));
    EXPECT_TRUE(Loading());
    // Network F reports its failure and ends the wait; network U says nothing, so its wait runs
    // the full 30 seconds.
    double waited = 0;
    // The 40 s cap lies above the longest legal wait of 30 s. A wait that never ends then fails
    // the checks below instead of hanging the test.
    while (m.IsSequenceRunning("WaitForLoadingInterstitialAd") && waited < 40) {
      Frames(1);
      waited += 1 / 60.0;
    }
    // Even requests go to F and last its 0.5 s load time; odd ones go to U and last the full wait.
    // The tolerance of 0.1 s is six frames.
    EXPECT_NEAR(waited, i % 2 == 0 ? 0.5 : 30.0, 0.1) << "request " << i;
    EXPECT_FALSE(Loading()) << "the overlay goes when the wait ends";
  }
  EXPECT_EQ(tried, (std::vector<std::string>{"NetworkF", "NetworkU", "NetworkF", "NetworkU"}));
  EXPECT_EQ(m.interstitialASIndex, 2) << "the index wraps to 0 when it reaches the end";
  // A load that fails still counts as started: four requests over two networks make two each.
  EXPECT_EQ(m.houseNetworkF()->loadsStarted(), 2);
  EXPECT_EQ(m.houseNetworkU()->loadsStarted(), 2);
  EXPECT_EQ(LoadingOverlays(), 1) << "the overlay is made once and shown again";

  // Loading the main menu again: the new copy of the manager goes, the first keeps its indices.
  runtime.world().LoadScene("Entry");
  Frames(2);
  EXPECT_EQ(MonetizationManager::Instance(), &m);
  EXPECT_EQ(m.interstitialASIndex, 2);
  int managers = 0;
  for (auto& o : runtime.world().objects())
    if (o && !o->destroyed() && o->Get<MonetizationManager>()) ++managers;
  EXPECT_EQ(managers, 1);
  // The request after the reload continues from the kept index 2, so it shows the wrap once more,
  // and it reuses the overlay that was made before the reload.
  MonetizationManager::ShowInterstitialAd();
  EXPECT_EQ(m.interstitialMN, MonetizationNetwork::NetworkF) << "index 2 wraps to 0";
  EXPECT_EQ(LoadingOverlays(), 1);
}

// An empty sequence still holds one entry, the empty text, which matches no network. The request
// goes on with None: the overlay comes up, the index moves to 1 and the wait runs to its end,
// though no load was started.
TEST_F(Ads, AnEmptySequenceWaitsThirtySecondsForNothing) {
  MonetizationManager& m = Menu();
  Config::AppCoreData::SetAdSequence("");
  MonetizationManager::ShowRewardVideoAd({}, [](bool) { ADD_FAILURE() << "nothing to close"; });
  EXPECT_EQ(m.rewardVideoMN, MonetizationNetwork::None);
  // 29.9 s and then 0.2 s more put the two checks on either side of the 30 s limit.
  Seconds(29.9);
  EXPECT_TRUE(Loading());
  Seconds(0.2);
  EXPECT_FALSE(Loading());
  EXPECT_EQ(m.rewardVideoASIndex, 1);
  EXPECT_EQ(m.houseNetworkF()->loadsStarted() + m.houseNetworkU()->loadsStarted(), 0);
}

// Each refused request must leave its counter as it was and raise no error. The same manager
// serves all four cases, so the counters are compared as differences from their values before the
// calls.
TEST_F(Ads, GatesDropRequestsSilently) {
  MonetizationManager& m = Menu();
  struct Case {
    const char* what;
    bool reachable;
    int isAdsShow;
    // The number the next random draw gives; an interstitial passes on 0.
    int draw;
    bool interstitial, rewarded;
  };
  const Case cases[] = {
      {"all clear", true, 1, 0, true, true},
      {"no network", false, 1, 0, false, false},
      {"ads off", true, 0, 0, false, false},
      {"the draw is not 0", true, 1, 1, false, true},  // rewarded videos have no random gate
  };
  for (const Case& c : cases) {
    eng::SetNetworkReachableOverride(c.reachable);
    eng::Prefs().SetInt("IsAdsShow", c.isAdsShow);
    draw = c.draw;
    // The total of draws so far. Across the two calls below it must rise by exactly one, even with
    // the network or the ads off: the interstitial draws whatever the other gates say, and the
    // rewarded video never draws.
    int drawsBefore = draws;
    int interstitials = m.interstitialRequests, rewarded = m.rewardVideoRequests;
    MonetizationManager::ShowInterstitialAd();
    MonetizationManager::ShowRewardVideoAd();
    EXPECT_EQ(m.interstitialRequests - interstitials, c.interstitial ? 1 : 0) << c.what;
    EXPECT_EQ(m.rewardVideoRequests - rewarded, c.rewarded ? 1 : 0) << c.what;
    EXPECT_EQ(draws - drawsBefore, 1) << c.what << ": one draw per interstitial call";
    // An accepted request leaves its wait running; stopping it here keeps it out of the next case.
    m.StopAllSequences();
  }
}

// The ad loads in 1 s, so it is absent at 0.9 s and up at 1.1 s. The two later waits of 1 s and
// 1.6 s bring it to about 2.7 s on screen, past the 2.5 s after which its close button appears.
TEST_F(Ads, TheInterstitialHoldsTheGameAndClosesAfterItsDelay) {
  MonetizationManager& m = Menu(1.0f);
  int opened = 0, closed = 0;
  MonetizationManager::ShowInterstitialAd([&] { ++opened; }, [&] { ++closed; });
  Seconds(0.9);
  EXPECT_TRUE(Loading());
  EXPECT_FALSE(ShownAd());
  Seconds(0.2);
  HouseAd* ad = ShownAd();
  ASSERT_TRUE(ad) << "network F's interstitial is up once loaded";
  EXPECT_FALSE(Loading());
  Frames(1);
  EXPECT_EQ(opened, 1);
  // The loaded flag is already down while the ad is on screen: showing an ad uses it up.
  EXPECT_FALSE(m.isLoaded_FBInterstitial);
  EXPECT_TRUE(eng::Time::held()) << "game time stands still behind the ad";
  double before = eng::Time::time();
  Seconds(1);
  // Exact equality is meant, since held time must not move by even one frame. The close button
  // still appears later, so the ad's delay cannot run on this clock.
  EXPECT_EQ(eng::Time::time(), before);
  EXPECT_FALSE(ad->closeShown());
  Seconds(1.6);
  EXPECT_TRUE(ad->closeShown()) << "the close button comes after 2.5 s";
  Tap("HouseInterstitial/Close");
  // The callback has run and time is released by the time Tap returns; the ad object itself is
  // looked for one frame later.
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(eng::Time::held());
  Frames(1);
  EXPECT_FALSE(ShownAd());
  EXPECT_TRUE(m.didClose_FBInterstitial);
  EXPECT_EQ(m.interstitialASIndex, 1);
}

// Two passes differ in how long the video is watched, and also in the network: the early close
// runs on F and the full viewing on U, so both are covered.
TEST_F(Ads, ARewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
  for (bool watch : {false, true}) {
    SCOPED_TRACE(watch ? "watched" : "closed early");
    MonetizationManager& m = Menu();
    Config::AppCoreData::SetAdSequence(watch ? "U" : "F");
    std::vector<bool> closes;
    MonetizationManager::ShowRewardVideoAd({}, [&](bool earned) { closes.push_back(earned); });
    Seconds(0.6);
    HouseAd* ad = ShownAd();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->closeShown()) << "a video can always be closed";
    // The video has been up for about 0.1 s of its 6 s, yet the text still says 6: the 5.9 s left
    // are rounded up.
    EXPECT_EQ(TextOf("HouseRewardedVideo/Countdown"), "REWARD IN 6");
    // 6.1 s passes the end of the video, while 3 s stops halfway through.
    Seconds(watch ? 6.1 : 3);
    EXPECT_EQ(ad->completed(), watch);
    Tap("HouseRewardedVideo/Close");
    // Comparing the whole list checks two things at once: the close is reported exactly once, and
    // with the right flag.
    EXPECT_EQ(closes, std::vector<bool>{watch});
    EXPECT_EQ(m.successReward, watch);
    runtime.world().Clear();
  }
}

// --- placements ---

class Placements : public Ads {
 protected:
  // The main menu first (for the manager), then the level from `saved`.
  MonetizationManager& Level(const GameData& saved) {
    // The manager has to come from the main menu because the level scene brings none. It survives
    // the scene change, so the reference stays good. The save is written before the load, which
    // lets the level start from it.
    MonetizationManager& m = Menu();
    Save(saved);
    runtime.world().LoadScene("1-1");
    Frames(2);
    EXPECT_EQ(Scene(), "1-1");
    return m;
  }
};

TEST_F(Placements, WhichDeathsAndExitsAskForAnInterstitial) {
  struct Case {
    const char* what;
    int livesAfter;  // saved lives once the death is saved
    bool clear;
    int requests;
  };
  const Case cases[] = {
      {"a death with lives left", 1, false, 1},
      {"a death on the last life", 0, false, 0},
      {"a cleared level", 2, true, 1},
  };
  for (const Case& c : cases) {
    // A death costs one life, so the save starts one higher than the case names: 2 for one life
    // left, 1 for none. A cleared level costs nothing and is saved as it stands.
    MonetizationManager& m =
        Level({1, 1, c.clear ? c.livesAfter : c.livesAfter + 1, 0, 0, 0, 0, 0});
    if (c.clear) {
      game::Run().levelCleared = true;
    } else {
      // Lives and the death flag change between two frames, so the game never sees the death with
      // the old count.
      game::Run().lifeCount = c.livesAfter;
      game::Run().isDead = true;
    }
    Seconds(1.9);
    EXPECT_EQ(m.interstitialRequests, 0) << c.what << ": not before 2 s";
    Seconds(0.2);
    EXPECT_EQ(m.interstitialRequests, c.requests) << c.what;
    // Dying again in the same scene asks for no second one.
    game::Run().isDead = true;
    // Longer than the 2 s delay, so a second request would have been counted by now.
    Seconds(2.5);
    EXPECT_EQ(m.interstitialRequests, c.requests) << c.what << ", then a second death";
    // Clearing the world ends this manager; the next case gets a new one whose request counter is
    // 0, which the check at 1.9 s relies on.
    runtime.world().Clear();
    // The run state lives outside the world, so without this the cleared or dead flag would carry
    // over into the next case.
    game::ResetRunState();
  }
}

TEST_F(Placements, NothingHappensWithoutAManager) {
  // A run that starts in the level: no manager, no rate manager, no analytics.
  Save({1, 1, 2, 0, 0, 0, 0, 0});
  Start("1-1");
  Frames(1);
  ASSERT_FALSE(MonetizationManager::Instance());
  game::Run().levelCleared = true;
  // Past the 2 s at which a cleared level asks for its ad, so that request also meets the missing
  // manager.
  Seconds(2.5);
  MonetizationManager::ShowRewardVideoAd({}, [](bool) {});
  MonetizationManager::ShowBannerAd();
  Frames(1);
  EXPECT_EQ(Scene(), "1-1");
}

TEST_F(Placements, AWatchedVideoContinuesTheGameWhereItEnded) {
  for (bool watch : {false, true}) {
    SCOPED_TRACE(watch ? "watched" : "closed early");
    Menu();
    Config::AppCoreData::SetAdSequence("F");
    // The third value is the life count. -1 marks the finished game, and a watched video changes
    // that one field to 2; level, score and the rest must come back as they were.
    const GameData died{4, 3, -1, 12300, 2, 1, 0, 4};
    Save(died);
    runtime.world().LoadScene("GameOver");
    Frames(2);
    ASSERT_EQ(Scene(), "GameOver");
    Tap("Canvas/WatchVideo");
    Seconds(0.6);
    ASSERT_TRUE(ShownAd());
    Seconds(watch ? 6.2 : 1);
    Tap("HouseRewardedVideo/Close");  // its frame runs the queued reward
    Frames(1);
    GameData expected = died;
    if (watch) expected.lifeCount = 2;
    EXPECT_EQ(SavedOnDisk(), expected);
    Frames(1);
    EXPECT_EQ(Scene(), watch ? "SceneLoader" : "GameOver");
    runtime.world().Clear();
    // The main queue is global and not part of the world, so a task left over from this pass would
    // otherwise run in the next one.
    eng::MainQueue().Clear();
  }
}

// --- what the game does behind a full-screen ad ---

TEST_F(Placements, AnAdSilencesTheGameAndGivesBackWhatPlayedAndThePauseMenuOwns) {
  // Sound can be stopped for two separate reasons, the menu's pause and the ad's hold, and the
  // device is silent while either applies. Both passes show and close an ad; in the second the
  // menu was opened first, so its pause must still stand once the hold is gone.
  for (bool menu : {false, true}) {
    SCOPED_TRACE(menu ? "paused while the ad loads" : "no pause menu");
    MonetizationManager& m = Level({1, 1, 2, 0, 0, 0, 0, 0});
    auto* device = dynamic_cast<eng::SilentAudioDevice*>(eng::Audio::device());
    ASSERT_TRUE(device);
    const eng::VoiceId music = device->Play(device->AddClip(100), true, 1);
    // A one-second effect that does not loop works as a clock: whether it still plays tells how
    // much sound time has gone by.
    const eng::VoiceId effect = device->Play(device->AddClip(1.0), false, 1);
    int closes = 0;
    MonetizationManager::ShowInterstitialAd({}, [&] { ++closes; });
    Seconds(0.3);
    if (menu) {
      Press(eng::Key::Escape);  // the loading overlay is up, not the ad yet
      ASSERT_TRUE(game::Run().flags.paused);
      ASSERT_TRUE(device->IsPaused());
    }
    Seconds(0.3);  // loaded in 0.5 s: unpaused, the effect has about 0.4 s left
    ASSERT_TRUE(ShownAd());
    EXPECT_TRUE(device->IsPaused()) << "silent behind the ad";
    EXPECT_EQ(eng::Audio::paused(), menu) << "the menu's own pause is apart from the hold";
    EXPECT_EQ(TraceAds()["soundHeld"], true);
    // True even in the pass without the menu, so this value reports the device's real state,
    // whereas soundHeld reports the ad's hold alone.
    EXPECT_EQ(TraceAds()["soundPaused"], true);
    // Longer than the 2.5 s close delay, so the Escape that follows is accepted by the ad.
    Seconds(3);
    EXPECT_TRUE(device->IsPaused())
        << "the pause menu's every-frame setting does not undo the hold";
    EXPECT_TRUE(device->IsPlaying(effect)) << "held sounds keep their place";
    Press(eng::Key::Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(ShownAd());
    EXPECT_FALSE(eng::Audio::held());
    EXPECT_EQ(game::Run().flags.paused, menu)
        << "the key that closed the ad did not reach the menu";
    EXPECT_EQ(device->IsPaused(), menu) << "closing the ad leaves the menu's pause alone";
    EXPECT_EQ(TraceAds()["soundHeld"], false);
    EXPECT_EQ(TraceAds()["soundPaused"], menu);
    if (menu) {
      // One second is more than the effect had left, so it would have ended here if the sound were
      // running.
      Seconds(1);
      EXPECT_TRUE(device->IsPlaying(effect)) << "still paused by the menu";
      Tap("Canvas/PauseScreen/Resume");
      EXPECT_FALSE(device->IsPaused());
    }
    // The menu stopped the effect near 0.3 s, the ad alone stopped it near 0.5 s. The extra 0.5 s
    // or 0.3 s brings either to at least 0.8 s, still short of its 1 s length, and the next 0.2 s
    // carry it past the end.
    Seconds(menu ? 0.5 : 0.3);
    EXPECT_TRUE(device->IsPlaying(effect)) << "the effect plays on from where it stopped";
    Seconds(0.2);
    EXPECT_FALSE(device->IsPlaying(effect));
    EXPECT_TRUE(device->IsPlaying(music));
    EXPECT_EQ(m.interstitialASIndex, 1);
    runtime.world().Clear();
    game::ResetRunState();
  }
}

TEST_F(Placements, WhileAnInterstitialIsUpOnlyItsCloseReadsAKey) {
  Level({1, 1, 2, 0, 0, 0, 0, 0});
  int closes = 0;
  MonetizationManager::ShowInterstitialAd({}, [&] { ++closes; });
  Seconds(0.6);
  HouseAd* ad = ShownAd();
  ASSERT_TRUE(ad);
  // Before its close button shows, no key closes the ad or pauses the game.
  for (eng::Key key : {eng::Key::Escape, eng::Key::Back, eng::Key::PadB, eng::Key::PadStart}) {
    Press(key);
    EXPECT_EQ(ShownAd(), ad) << eng::KeyName(key);
    EXPECT_FALSE(game::Run().flags.paused) << eng::KeyName(key);
  }
  // The game's controls read nothing while the ad is up; a key held through it counts again
  // once the ad is gone.
  runtime.input().SetKey(eng::Key::Right, true);
  Frames(1);
  EXPECT_FALSE(game::Bindings::Held(game::Action::Right));
  // Together with the time already spent on the key presses this passes the 2.5 s close delay.
  Seconds(2.5);
  ASSERT_TRUE(ad->closeShown());
  Press(eng::Key::PadStart);
  EXPECT_TRUE(ShownAd()) << "the pad's pause is not a back key";
  EXPECT_FALSE(game::Run().flags.paused);
  Press(eng::Key::Back);
  EXPECT_EQ(closes, 1) << "the Android back key closes it as its button does";
  EXPECT_FALSE(ShownAd());
  Frames(2);
  EXPECT_FALSE(game::Run().flags.paused);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  EXPECT_TRUE(game::Bindings::Held(game::Action::Right)) << "the game reads keys again";
  // Released by hand, as nothing else lets go of a key set directly on the input.
  runtime.input().SetKey(eng::Key::Right, false);
  // An ad network's own ad only holds time; the pause menu lets the key pass all the same.
  eng::Time::setHeld(true);
  Press(eng::Key::Escape);
  EXPECT_FALSE(game::Run().flags.paused);
  eng::Time::setHeld(false);
  // The same key now opens the menu, which shows that the hold alone kept it shut a moment ago.
  Press(eng::Key::Escape);
  EXPECT_TRUE(game::Run().flags.paused);
}

// The video is requested directly instead of through the screen's button, so the test's own
// callback records how it closed.
TEST_F(Placements, TheBackKeyForfeitsAVideoAndLeavesTheGameOverScreenAlone) {
  Menu();
  Config::AppCoreData::SetAdSequence("U");
  const GameData died{4, 3, -1, 12300, 2, 1, 0, 4};
  Save(died);
  runtime.world().LoadScene("GameOver");
  Frames(2);
  ASSERT_EQ(Scene(), "GameOver");
  std::vector<bool> closes;
  MonetizationManager::ShowRewardVideoAd({}, [&](bool earned) { closes.push_back(earned); });
  Seconds(0.6);
  ASSERT_TRUE(ShownAd());
  // Enter and the arrows move the focus inside the ad only; the screen's buttons stay out of
  // reach.
  Press(eng::Key::Down);
  EXPECT_EQ(eng::UiSystem::Current()->focused(), Find("HouseRewardedVideo/Close"));
  Press(eng::Key::Escape);
  EXPECT_EQ(closes, std::vector<bool>{false}) << "closing early forfeits the reward";
  EXPECT_FALSE(ShownAd());
  // Three frames give the screen time to leave if the Escape had reached it as well.
  Frames(3);
  EXPECT_EQ(Scene(), "GameOver") << "the screen's own back answer was not pressed";
  EXPECT_EQ(SavedOnDisk(), died);
}

}  // namespace
