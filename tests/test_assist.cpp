// Assist mode from the outside: the slowed game clock against the fixed step, the held vitality
// drain, the skip after five deaths in a row, no record for a helped clear, and the settings page.
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FramePacer.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/input/InputState.h"
#include "game/core/Assist.h"
#include "game/core/Ghosts.h"
#include "game/core/Records.h"
#include "game/flow/EndScene.h"
#include "test_flow_fixture.h"
#include "test_vitality_level.h"

namespace {

using eng::FramePacer;
using flow_test::GameData;
using game::Assist;
using game::AssistSettings;
using Clock = FramePacer::Clock;
using Seconds = std::chrono::duration<double>;

Clock::duration Real(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
}

TEST(AssistPacer, TheRateIsClampedToASaneRange) {
  const std::pair<double, double> cases[] = {{0.6, 0.6},
                                             {0.8, 0.8},
                                             {1.0, 1.0},
                                             {5.0, 1.0},
                                             {0.0, FramePacer::kMinRate},
                                             {-1.0, FramePacer::kMinRate},
                                             {std::numeric_limits<double>::quiet_NaN(), 1.0},
                                             {std::numeric_limits<double>::infinity(), 1.0}};
  for (auto [asked, taken] : cases) {
    FramePacer pacer(Real(1.0 / 60), Clock::time_point{});
    pacer.SetRate(asked);
    EXPECT_DOUBLE_EQ(pacer.rate(), taken) << "asked for " << asked;
  }
}

class AssistGame : public flow_test::Game {
 protected:
  void StoreAssist(int speed, bool drainOff, bool skipOffer) {
    Assist::Store(AssistSettings{speed, drainOff, skipOffer});
  }

  // The hero's test map served as a level, so the level's game speed applies to it.
  void PlayHeroLevel() {
    runtime.builder().SetMapLoader(eng::BuildTiledLevel);
    runtime.assets().AddScene("2-1",
                              std::string(TIDELARK_SOURCE_ASSETS) + "/levels/PlayerTest.tmj");
    game::ResetRunState();
    Save({2, 1, 3, 0, 0, 0, 0, 0});
    Start("2-1");
  }

  // One game step with a walk and two jumps scripted by step number; the run's part of the
  // trace is kept.
  void ScriptedStep() {
    const long n = steps_++;
    runtime.injectInput = [n](eng::InputState& in) {
      in.SetKey(eng::Key::Right, n >= 10 && n < 250);
      in.SetKey(eng::Key::Space, (n >= 60 && n < 75) || (n >= 180 && n < 190));
    };
    runtime.Step();
    runtime.injectInput = nullptr;
    nlohmann::json line;
    game::TraceRun(runtime.world(), line);
    game::TracePlayer(runtime.world(), line);
    trace_.push_back(line.dump());
    if (!game::Run().flags.paused) {
      EXPECT_FLOAT_EQ(eng::Time::deltaTime(), eng::Time::kFrameStep) << "step " << n;
    }
  }

  // The window loop on a simulated clock for `seconds` of real time: the pacer takes the game's
  // clock scale before every pass, as Runtime::RunPaced does, and a 144 Hz display paces the
  // passes. Returns the steps run.
  long PacedSeconds(double seconds) {
    const long before = steps_;
    Clock::time_point now{};
    const Clock::time_point end = now + Real(seconds);
    FramePacer pacer(Real(eng::Time::kFrameStep), now);
    while (now < end) {
      pacer.SetRate(Assist::ClockScale(runtime.world()));
      int due = pacer.StepsDue(now);
      for (int i = 0; i < due; ++i)
        ScriptedStep();
      now = due > 0 ? now + Real(1.0 / 144) : std::max(now, pacer.NextStep());
    }
    return steps_ - before;
  }

  long steps_ = 0;
  std::vector<std::string> trace_;
};

// At 60 % ten real seconds give 360 steps, each the fixed 1/60 s, and the steps are the very
// same as at full speed: only how fast they come changes.
TEST_F(AssistGame, SixtyPercentKeepsTheFixedStepAndSlowsOnlyTheGameClock) {
  PlayHeroLevel();
  for (int i = 0; i < 360; ++i)
    ScriptedStep();
  const std::vector<std::string> fullSpeed = trace_;

  StoreAssist(60, false, false);
  PlayHeroLevel();
  steps_ = 0;
  trace_.clear();
  EXPECT_DOUBLE_EQ(Assist::ClockScale(runtime.world()), 0.6);
  long steps = PacedSeconds(10);
  EXPECT_NEAR(steps, 0.6 * 60 * 10, 1) << "the slowed game clock feeds the steps";
  ASSERT_EQ(trace_.size(), fullSpeed.size());
  for (size_t i = 0; i < trace_.size(); ++i)
    ASSERT_EQ(trace_[i], fullSpeed[i]) << "step " << i << " differs from the full-speed run";

  EXPECT_NE(trace_.front(), trace_.back()) << "the hero did not move: the comparison shows nothing";

  // The pause menu and the menus run in real time.
  Save({1, 1, 3, 0, 0, 0, 0, 0});
  Start("1-1");
  Frames(1);
  EXPECT_DOUBLE_EQ(Assist::ClockScale(runtime.world()), 0.6);
  Tap("Canvas/PauseButton");
  ASSERT_TRUE(game::Run().flags.paused);
  EXPECT_NEAR(PacedSeconds(2), 120, 1) << "the pause menu keeps real time";
  Tap("Canvas/PauseScreen/Resume");
  EXPECT_DOUBLE_EQ(Assist::ClockScale(runtime.world()), 0.6);
  game::Run().isDead = true;
  EXPECT_DOUBLE_EQ(Assist::ClockScale(runtime.world()), 1.0) << "the wait after a death";
  game::Run().isDead = false;
  Start("Entry");
  EXPECT_DOUBLE_EQ(Assist::ClockScale(runtime.world()), 1.0);
}

TEST(AssistDrain, DrainOffHoldsTheMeterAndFoodStillFillsIt) {
  vitality_test::Level level;
  Assist::Store(AssistSettings{100, true, false});
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Seconds(40);
  EXPECT_EQ(game::Run().vitalityCount, 11) << "the meter holds";
  EXPECT_FALSE(game::Run().isDead) << "no exhaustion past 33 s";
  level.Spawn("items/Apple", level.playerObject().position());
  level.Frames(3);
  EXPECT_EQ(game::Run().vitalityCount, 12) << "an apple still fills it";

  Assist::Store(AssistSettings{100, false, false});
  level.Seconds(3.1f);
  EXPECT_EQ(game::Run().vitalityCount, 11) << "with the drain back on, the meter drains again";
}

class AssistSkip : public AssistGame {
 protected:
  // Dies in the running level and waits for it to come back through the intro.
  void DieAndRestart(const std::string& level) {
    game::Run().isDead = true;
    ASSERT_GT(SecondsUntilScene("SceneLoader", 6), 0);
    game::Run().isDead = false;  // as the hero's start does; the stand-in level has no hero
    cardHint = TextOf("Canvas/AssistHint");
    ASSERT_GT(SecondsUntilScene(level, 4), 0);
    Frames(1);
  }
  std::string cardHint;  // what the last level intro said of the skip
  bool SkipShownWhenPaused() {
    Tap("Canvas/PauseButton");
    bool shown = Shown("Canvas/PauseScreen/SkipLevel");
    Tap("Canvas/PauseScreen/Resume");
    return shown;
  }
};

// Five deaths in a row offer the skip in the pause menu, and the skip goes on as the exit would:
// the next level, the next stage after a boss, the outro after the last level.
TEST_F(AssistSkip, FiveDeathsOfferTheSkipAndItLandsInTheNextLevel) {
  struct Case {
    const char* level;
    GameData save;
    const char* after;  // the scene the tally (or the skip itself) leads to
    GameData next;      // the save then
  };
  const Case cases[] = {
      // A death drops the weapon, as a restart begins without one.
      {"1-1", {1, 1, 6, 4200, 3, 1, 2, 1}, "1-2", {1, 2, 6, 4200, 0, 0, 0, 1}},
      {"1-4", {1, 4, 6, 9000, 0, 0, 0, 0}, "2-1", {2, 1, 6, 9000, 0, 0, 0, 0}},
      {"6-4", {6, 4, 6, 90000, 0, 0, 1, 0}, "Outro", {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  StoreAssist(100, false, true);
  runtime.assets().AddScene("2-1", flow_test::kStandInLevel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    game::ResetRunState();
    game::Records::ResetForTests();
    runtime.assets().AddScene(c.level, flow_test::kStandInLevel);
    Save(c.save);
    Start(c.level);
    Frames(1);
    for (int death = 1; death <= game::Assist::kDeathsBeforeSkip; ++death) {
      EXPECT_FALSE(SkipShownWhenPaused()) << "offered after " << death - 1 << " deaths";
      DieAndRestart(c.level);
      EXPECT_EQ(cardHint, death < 5 ? "" : "THE PAUSE MENU CAN SKIP THIS LEVEL") << death;
    }
    EXPECT_EQ(game::Session().assist.deathsInRow, 5);
    Tap("Canvas/PauseButton");
    ASSERT_TRUE(Shown("Canvas/PauseScreen/SkipLevel")) << "five deaths offer the skip";
    Tap("Canvas/PauseScreen/SkipLevel");
    ASSERT_TRUE(Shown("Canvas/PauseScreen/SkipWarning")) << "a skip asks first";
    Tap("Canvas/PauseScreen/SkipWarning/Yes");
    EXPECT_FALSE(game::Run().flags.paused);
    EXPECT_EQ(eng::Time::timeScale(), 1);
    if (std::string(c.after) == "Outro") {
      EXPECT_EQ(Scene(), "Outro") << "the last level skipped is the end of the game";
      Frames(2);
      EXPECT_EQ(Saved().stageNo, 0) << "the outro marks the game finished";
      continue;
    }
    ASSERT_EQ(Scene(), "EndScene");
    EXPECT_EQ(TextOf("Canvas/Heading"), "LEVEL SKIPPED");
    EXPECT_EQ(TextOf("Canvas/Record"), "ASSIST ON: NO RECORD");
    EXPECT_EQ(Saved(), c.next) << "the save moves on with nothing added";
    ASSERT_GT(SecondsUntilScene("SceneLoader", 10), 0);
    EXPECT_EQ(Saved(), c.next) << "the tally added no bonus";
    EXPECT_GT(SecondsUntilScene(c.after, 4), 0);
    EXPECT_EQ(game::Session().assist.deathsInRow, 0);
    EXPECT_TRUE(game::Records::All().empty());
  }
}

// The count is of deaths in a row in one level: a clear, another level or a new game starts it
// again, and with the offer off there is no skip.
TEST_F(AssistSkip, TheCountIsOfOneLevelAndTheOfferCanBeOff) {
  StoreAssist(100, false, false);
  Save({1, 1, 9, 0, 0, 0, 0, 0});
  Start("1-1");
  Frames(1);
  for (int i = 0; i < 6; ++i)
    DieAndRestart("1-1");
  EXPECT_EQ(game::Session().assist.deathsInRow, 6);
  EXPECT_FALSE(SkipShownWhenPaused()) << "the offer is off";
  StoreAssist(100, false, true);
  EXPECT_TRUE(SkipShownWhenPaused()) << "turned on, it is offered for the deaths so far";
  Tap("Canvas/PauseButton");
  Tap("Canvas/PauseScreen/SkipLevel");
  ASSERT_TRUE(Shown("Canvas/PauseScreen/SkipWarning"));
  runtime.injectInput = [](eng::InputState& in) { in.SetKey(eng::Key::Escape, true); };
  Frames(1);
  runtime.injectInput = nullptr;
  Frames(1);
  EXPECT_FALSE(Shown("Canvas/PauseScreen/SkipWarning")) << "back answers no";
  EXPECT_TRUE(game::Run().flags.paused) << "and stays in the pause menu";
  EXPECT_EQ(Scene(), "1-1");
  EXPECT_TRUE(Shown("Canvas/PauseScreen/SkipLevel"));
  Tap("Canvas/PauseScreen/Resume");

  Save({1, 2, 9, 0, 0, 0, 0, 0});
  Start("1-2");
  Frames(1);
  EXPECT_EQ(game::Session().assist.deathsInRow, 0) << "another level starts the count again";
  DieAndRestart("1-2");
  Find("Player")->setPosition({Find("Exit")->position().x, Find("Exit")->position().y + 3});
  Frames(1);
  ASSERT_TRUE(game::Run().levelCleared);
  EXPECT_EQ(game::Session().assist.deathsInRow, 0) << "a clear starts it again";
}

// A clear with the game slowed or the drain held keeps no record and says so; the skip offer
// alone, unused, changes nothing.
TEST_F(AssistGame, AnAssistedClearKeepsNoRecord) {
  struct Case {
    AssistSettings assist;
    bool record;
  };
  const Case cases[] = {
      {{100, false, false}, true}, {{80, false, false}, false}, {{60, false, false}, false},
      {{100, true, false}, false}, {{100, false, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.assist.speedPercent << "% drain off " << c.assist.drainOff
                                    << " skip " << c.assist.skipOffer);
    game::ResetRunState();
    game::Records::ResetForTests();
    std::filesystem::remove(game::Records::RecordsPath());
    std::filesystem::remove(game::Ghosts::GhostPath({1, 1}));
    game::Ghosts::ResetForTests();
    Assist::Store(c.assist);
    Save({1, 1, 2, 0, 0, 0, 0, 0});
    Start("1-1");
    Seconds(1);
    Find("Player")->setPosition({Find("Exit")->position().x, Find("Exit")->position().y + 3});
    Frames(1);
    ASSERT_TRUE(game::Run().levelCleared);
    EXPECT_EQ(!game::Records::All().empty(), c.record);
    EXPECT_EQ(std::filesystem::exists(game::Records::RecordsPath()), c.record);
    EXPECT_EQ(std::filesystem::exists(game::Ghosts::GhostPath({1, 1})), c.record)
        << "the ghost is kept with the record, and only then";
    ASSERT_GT(SecondsUntilScene("EndScene", 6), 0);
    std::string line = TextOf("Canvas/Record");
    if (c.record)
      EXPECT_EQ(line.rfind("TIME ", 0), 0u) << line;
    else
      EXPECT_EQ(line, "TIME 1.02   ASSIST ON: NO RECORD");
  }
  // Help turned on after the start still costs the record.
  game::ResetRunState();
  Assist::Store({100, false, false});
  game::Records::SceneStarted("2-2", 0);
  game::Records::Tick(true);
  Assist::Store({100, true, false});
  game::Records::Tick(true);
  Assist::Store({100, false, false});
  game::Records::Cleared("2-2", 0);
  EXPECT_FALSE(game::Session().lastClear.counted);
  EXPECT_FALSE(game::Records::Best({2, 2}));
}

// The page walks with the keys from its tab, each press changes the stored setting, and the
// next launch reads it.
TEST_F(AssistGame, TheAssistPageWalksWithKeysAndStoresEachChange) {
  Start("Settings");
  Frames(1);
  Tap("Canvas/Tabs/AssistTab");
  ASSERT_TRUE(Shown("Canvas/AssistPage"));
  EXPECT_EQ(TextOf("Canvas/AssistPage/Speed/Value"), "100 %");
  EXPECT_EQ(TextOf("Canvas/AssistPage/Drain/Value"), "ON") << "the drain as made";
  EXPECT_EQ(TextOf("Canvas/AssistPage/Skip/Value"), "OFF");
  EXPECT_EQ(TextOf("Canvas/AssistPage/Note"), "ALL OFF: THE GAME AS MADE");

  auto press = [this](eng::Key key) {
    runtime.injectInput = [key](eng::InputState& in) { in.SetKey(key, true); };
    runtime.Step();
    runtime.injectInput = [key](eng::InputState& in) { in.SetKey(key, false); };
    runtime.Step();
    runtime.injectInput = nullptr;
  };
  auto* ui = eng::UiSystem::Current();
  press(eng::Key::Down);  // shows the focus
  ui->SetFocus(Find("Canvas/Tabs/AssistTab"));
  const char* rows[] = {"Speed", "Drain", "Skip"};
  for (const char* row : rows) {
    press(eng::Key::Down);
    ASSERT_TRUE(ui->focused());
    EXPECT_EQ(ui->focused(), Find(std::string("Canvas/AssistPage/") + row + "/Value"))
        << "Down reaches the " << row << " row";
  }
  press(eng::Key::Up);
  press(eng::Key::Up);
  const char* speeds[] = {"80 %", "60 %", "100 %"};
  for (const char* speed : speeds) {
    press(eng::Key::PadA);
    EXPECT_EQ(TextOf("Canvas/AssistPage/Speed/Value"), speed);
  }
  press(eng::Key::Down);
  press(eng::Key::Enter);
  EXPECT_EQ(TextOf("Canvas/AssistPage/Drain/Value"), "OFF");
  EXPECT_EQ(TextOf("Canvas/AssistPage/Note"), "A LEVEL CLEARED WITH HELP KEEPS NO RECORD");
  Tap("Canvas/AssistPage/Skip/Value");
  EXPECT_EQ(Assist::Stored(), (AssistSettings{100, true, true}));
  eng::ResetPrefsForTests(folder.string());
  EXPECT_EQ(Assist::Stored(), (AssistSettings{100, true, true})) << "on disk for the next launch";

  press(eng::Key::Escape);
  EXPECT_EQ(Scene(), "Entry") << "back leaves the settings as on the other pages";

  eng::Prefs().SetInt("assistSpeed", 75);
  EXPECT_EQ(Assist::Stored().speedPercent, 100) << "a speed not offered reads as full speed";
}

}  // namespace
