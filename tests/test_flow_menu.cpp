// The main menu, the level intro, the game-over screen and the scene flow between them, played
// headless through the real scenes.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "game/core/RunState.h"
#include "game/ui/Entry.h"
#include "monetization/GAManager.h"
#include "support/expected_log.h"
#include "test_flow_fixture.h"

namespace {

using flow_test::GameData;
using FlowMenu = flow_test::Game;

// The title slides in (about 1 s) and the buttons follow (0.6 s).
constexpr double kMenuReady = 2.5;

// Walks the whole chain without a save: the menu writes an empty one, New Game replaces it, the
// intro shows it and then loads the level it names.
TEST_F(FlowMenu, FirstLaunchNewGameGoesThroughTheIntroToTheFirstLevel) {
  Start("Entry");
  Seconds(kMenuReady);
  EXPECT_FALSE(Shown("Canvas/Buttons/Continue")) << "nothing to continue on the first launch";
  // Stage 0 marks a save without a game in it, which is why Continue is hidden here and New Game
  // does not ask.
  EXPECT_EQ(SavedOnDisk().stageNo, 0) << "the menu's holder wrote the first save";
  Tap("Canvas/Buttons/NewGame");
  EXPECT_FALSE(Shown("Canvas/NewGameWarning")) << "no saved game to protect, so no question";
  EXPECT_EQ(Scene(), "SceneLoader");
  // A new game is stage 1, level 1 with two spare lives and the other fields at zero.
  EXPECT_EQ(SavedOnDisk(), (GameData{1, 1, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(TextOf("Canvas/Stage/Number"), "1");
  EXPECT_EQ(TextOf("Canvas/Stage/Level"), "1");
  EXPECT_EQ(TextOf("Canvas/Lives/Spare"), "2");
  EXPECT_EQ(TextOf("Canvas/Lives/Tries"), "3");
  EXPECT_EQ(TextOf("Canvas/Score/Value"), "00");
  double t = SecondsUntilScene("1-1");
  EXPECT_NEAR(t, 2.0, 2.5 / 60) << "the intro loads the level 2 s after it starts";
}

TEST_F(FlowMenu, TheIntroNamesTheLevelByStageAndLevel) {
  Save({12, 3, 0, 150, 0, 0, 0, 0});
  runtime.assets().AddScene("12-3", flow_test::kStandInLevel);
  game::Run().velocity = {1.5f, -0.2f, 0};  // the walk off the last exit
  Start("SceneLoader");
  Frames(1);
  EXPECT_EQ(game::Run().velocity.x, 0) << "the next level starts from rest";
  EXPECT_EQ(game::Run().velocity.y, 0);
  EXPECT_EQ(TextOf("Canvas/Score/Value"), "150");
  EXPECT_EQ(TextOf("Canvas/Lives/Spare"), "0");
  EXPECT_EQ(TextOf("Canvas/Lives/Tries"), "1");
  EXPECT_NEAR(SecondsUntilScene("12-3"), 2.0, 2.5 / 60);
}

TEST_F(FlowMenu, TheIntroShowsTheSaveFromItsFirstFrame) {
  struct Case {
    GameData saved;
    const char *stage, *level, *spare, *tries, *score;
  };
  // In the last row the tries are 2147483647 + 1, which does not fit a 32-bit int; the intro has
  // to add in a wider type or the label would turn negative.
  const Case cases[] = {
      {{2, 3, 4, 1200, 0, 0, 0, 0}, "2", "3", "4", "5", "1200"},
      {{1, 1, INT_MAX, INT_MAX, 0, 0, 0, 0}, "1", "1", "2147483647", "2147483648", "2147483647"},
  };
  for (const Case& c : cases) {
    Save(c.saved);
    Start("SceneLoader");  // loaded and not yet stepped: what its first drawn frame shows
    EXPECT_EQ(TextOf("Canvas/Stage/Number"), c.stage);
    EXPECT_EQ(TextOf("Canvas/Stage/Level"), c.level);
    EXPECT_EQ(TextOf("Canvas/Lives/Spare"), c.spare);
    EXPECT_EQ(TextOf("Canvas/Lives/Tries"), c.tries) << "one more than the spare lives";
    EXPECT_EQ(TextOf("Canvas/Score/Value"), c.score);
    game::SaveData::ResetForTests();
  }
}

TEST_F(FlowMenu, AMissingLevelReturnsToTheMenuWithALogLine) {
  std::vector<std::string> lines;
  eng::SetLogSink([&](eng::LogLevel, std::string_view line) { lines.emplace_back(line); });
  Save({9, 7, 2, 0, 0, 0, 0, 0});
  Start("SceneLoader");
  double t = SecondsUntilScene("Entry", 5);
  eng::SetLogSink(nullptr);
  // Back on the menu, which finds the same level missing.
  test_support::ExpectedLog expectedLog({"Main menu: the saved game names level \"9-7\""});
  EXPECT_NEAR(t, 2.0, 2.5 / 60);
  bool named = false;
  for (auto& l : lines)
    named |= l.find("\"9-7\"") != std::string::npos;
  EXPECT_TRUE(named) << "the log names the level that is missing";
  Seconds(kMenuReady);
  EXPECT_TRUE(Shown("Canvas/Buttons/NewGame")) << "the menu works after the detour";
}

// A save naming a level this game does not have (from a newer version, or a damaged file): no
// continue that would bounce off the intro back here for ever, the save kept, and no level start
// recorded for a level that never loads.
TEST_F(FlowMenu, ASavedLevelThatIsNotInTheGameOffersNoContinue) {
  test_support::ExpectedLog expectedLog(
      {"the saved game names level \"9-1\", which is not in this game",
       "there is no level scene \"9-1\""});
  const GameData saved{9, 1, 2, 12000, 3, 1, 2, 4};
  Save(saved);
  Start("Entry");
  Seconds(kMenuReady);
  EXPECT_FALSE(Shown("Canvas/Buttons/Continue"));
  EXPECT_TRUE(Shown("Canvas/Buttons/NewGame"));
  Seconds(5);
  EXPECT_EQ(Scene(), "Entry") << "the menu stays";
  EXPECT_EQ(SavedOnDisk(), saved) << "the save is kept as it is";

  // Reaching the intro all the same (the tally or a restart after a death) records nothing.
  auto* analytics = TavroMonetization::GAManager::Instance();
  ASSERT_TRUE(analytics && analytics->queue());
  Start("SceneLoader");
  EXPECT_GT(SecondsUntilScene("Entry", 5), 0);
  EXPECT_EQ(analytics->queue()->pending(), 0u) << "a level that does not load is no level start";
  Seconds(kMenuReady);
  EXPECT_FALSE(Shown("Canvas/Buttons/Continue")) << "and the menu does not offer it again";
  EXPECT_EQ(SavedOnDisk(), saved);

  // The same save once the level is there: continue, and the start recorded.
  runtime.assets().AddScene("9-1", flow_test::kStandInLevel);
  Start("Entry");
  Seconds(kMenuReady);
  Tap("Canvas/Buttons/Continue");
  EXPECT_GT(SecondsUntilScene("9-1", 5), 0);
  EXPECT_EQ(analytics->queue()->pending(), 1u);
  EXPECT_EQ(analytics->queue()->lastProgression(), "9-1");
}

struct ContinueCase {
  GameData saved;
  bool shown;
};

// Continue needs a stage of at least 1 and lives of at least 0. Zero lives is the last try and can
// still be played; -1 is a game that has ended.
TEST_F(FlowMenu, ContinueIsOfferedOnlyForAGameThatCanGoOn) {
  const ContinueCase cases[] = {
      {{0, 1, 2, 0, 0, 0, 0, 0}, false},      // after the outro: stage 0
      {{3, 2, -1, 9000, 0, 0, 0, 0}, false},  // game over saved
      {{3, 2, 0, 9000, 0, 0, 0, 0}, true},    // last life
      {{1, 1, 2, 0, 0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    Save(c.saved);
    Start("Entry");
    Seconds(kMenuReady);
    EXPECT_EQ(Shown("Canvas/Buttons/Continue"), c.shown)
        << "stage " << c.saved.stageNo << ", lives " << c.saved.lifeCount;
    // Exit is there in each case, so a missing Continue means it was not offered, not that the
    // buttons had yet to arrive.
    EXPECT_TRUE(Shown("Canvas/Buttons/Exit"));
  }
}

TEST_F(FlowMenu, NewGameOverASavedGameAsksFirst) {
  // No field is zero, and stage, level and lives differ from a new game's, so both a kept save and
  // a fully replaced one can be told from a partly written one.
  const GameData saved{3, 2, 1, 48250, 2, 1, 2, 17};
  Save(saved);
  Start("Entry");
  // After two frames the title is still sliding in, long before the buttons are due.
  Frames(2);
  EXPECT_FALSE(Shown("Canvas/Buttons/NewGame")) << "buttons wait for the title";
  Seconds(kMenuReady);
  Tap("Canvas/Buttons/NewGame");
  ASSERT_TRUE(Shown("Canvas/NewGameWarning"));
  Tap("Canvas/NewGameWarning/No");
  EXPECT_FALSE(Shown("Canvas/NewGameWarning"));
  EXPECT_EQ(SavedOnDisk(), saved) << "declining keeps the save";
  EXPECT_EQ(Scene(), "Entry");

  Tap("Canvas/Buttons/NewGame");
  Tap("Canvas/NewGameWarning/Yes");
  EXPECT_EQ(SavedOnDisk(), (GameData{1, 1, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Scene(), "SceneLoader");
}

// The menu's scenery shares the hero's pixel size (one art pixel, two canvas pixels), never a
// fraction of it that makes pixels of uneven widths; the hills' two copies meet without a gap.
TEST_F(FlowMenu, TheMenuSceneryIsDrawnAtTheHerosPixelSize) {
  Start("Entry");
  Seconds(kMenuReady);
  for (const char* name : {"Hero", "HillsFar", "HillsFar2", "HillsNear", "HillsNear2", "Cloud"}) {
    eng::GameObject* o = Find(name);
    ASSERT_TRUE(o) << name;
    EXPECT_EQ(std::fabs(o->lossyScale().x), 1.0f) << name;
    EXPECT_EQ(std::fabs(o->lossyScale().y), 1.0f) << name;
  }
  for (const char* layer : {"HillsFar", "HillsNear"}) {
    const eng::GameObject* a = Find(layer);
    const eng::GameObject* b = Find(std::string(layer) + "2");
    const float width = a->Get<eng::SpriteRenderer>()->sprite->WorldSize().x;
    EXPECT_NEAR(b->position().x - a->position().x, width, 1e-4f) << layer;
    EXPECT_EQ(a->position().y, b->position().y) << layer;
  }
}

// An open dialog takes every touch: the menu behind it, dimmed, cannot be pressed, its own
// buttons can.
TEST_F(FlowMenu, TheNewGameDialogBlocksTheMenuBehindIt) {
  Save({3, 2, 1, 48250, 2, 1, 2, 17});
  Start("Entry");
  Seconds(kMenuReady);
  auto* ui = eng::UiSystem::Current();
  ASSERT_TRUE(ui);
  auto centre = [&](const char* path) {
    return Find(path)->Get<eng::RectTransform>()->rect().Center();
  };
  const eng::Vec2 exit = centre("Canvas/Buttons/Exit");
  EXPECT_EQ(ui->HitTest(exit), Find("Canvas/Buttons/Exit")) << "no dialog: the menu takes touches";
  Tap("Canvas/Buttons/NewGame");
  ASSERT_TRUE(Shown("Canvas/NewGameWarning"));
  EXPECT_EQ(ui->HitTest(exit), nullptr) << "beside the dialog nothing is pressed";
  EXPECT_EQ(ui->HitTest(centre("Canvas/NewGameWarning/No")), Find("Canvas/NewGameWarning/No"));
  Tap("Canvas/NewGameWarning/No");
  EXPECT_EQ(ui->HitTest(exit), Find("Canvas/Buttons/Exit")) << "closed, the menu answers again";
}

// The save is compared as a whole: Continue only changes the scene, and the intro then reads stage
// 1, level 2 from the untouched save.
TEST_F(FlowMenu, ContinueKeepsTheSaveAndGoesToTheIntro) {
  const GameData saved{1, 2, 1, 4800, 2, 0, 1, 3};
  Save(saved);
  Start("Entry");
  Seconds(kMenuReady);
  Tap("Canvas/Buttons/Continue");
  EXPECT_EQ(Scene(), "SceneLoader");
  EXPECT_EQ(SavedOnDisk(), saved);
  EXPECT_NEAR(SecondsUntilScene("1-2"), 2.0, 2.5 / 60);
}

TEST_F(FlowMenu, AButtonPressBeforeTheMenuIsReadyDoesNothing) {
  Start("Entry");
  Seconds(kMenuReady);
  // Back from a paused level: the flag, time and sound are restored by the menu.
  game::Run().flags.paused = true;
  eng::Time::setTimeScale(0);
  Start("Entry");
  Frames(1);
  EXPECT_FALSE(game::Run().flags.paused);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  auto* entry = Find("Menu");
  ASSERT_TRUE(entry);
  // The new-game handler bound to a button that is not all there yet.
  auto* type = eng::ComponentRegistry::Get().Find("Entry");
  ASSERT_TRUE(type);
  type->FindHandler("NewGame")->call(*entry->Get<game::Entry>(), nullptr);
  Frames(1);
  EXPECT_EQ(Scene(), "Entry");
}

TEST_F(FlowMenu, SettingsAndBackAndExit) {
  Start("Entry");
  Seconds(kMenuReady);
  Tap("Canvas/Buttons/Settings");
  EXPECT_EQ(Scene(), "Settings");
  Frames(1);
  Tap("Canvas/Back");
  EXPECT_EQ(Scene(), "Entry");
  // Coming back loads the menu scene anew, so the title and buttons need their full time again
  // before Exit can be tapped.
  Seconds(kMenuReady);
  EXPECT_FALSE(runtime.quitRequested());
  Tap("Canvas/Buttons/Exit");
  EXPECT_TRUE(runtime.quitRequested()) << "the exit button closes the app";
}

TEST_F(FlowMenu, FixedLevelHandlersStartThereWithTwoLives) {
  struct Case {
    const char* handler;
    const char* level;
    GameData expected;
  };
  // Stage, level, lives and checkpoint change; score, pot, weapon and rings stay.
  const Case cases[] = {
      {"Load14", "1-4", {1, 4, 2, 7700, 2, 1, 2, 5}},
      {"Load31", "3-1", {3, 1, 2, 7700, 3, 1, 2, 5}},
      {"Load52", "5-2", {5, 2, 2, 7700, 4, 1, 2, 5}},
      {"Load63", "6-3", {6, 3, 2, 7700, 4, 1, 2, 5}},
  };
  // The four scenes have to exist before a handler is called, because a handler for a level that
  // is not in the game leaves the save alone.
  for (const Case& c : cases)
    runtime.assets().AddScene(c.level, flow_test::kStandInLevel);
  auto* type = eng::ComponentRegistry::Get().Find("Entry");
  ASSERT_TRUE(type);
  for (const Case& c : cases) {
    // Saved anew for each case, as the handler overwrites it. Zero lives and checkpoint 1 differ
    // from every expected row, so both changes are visible.
    Save({2, 3, 0, 7700, 1, 1, 2, 5});
    Start("Entry");
    // Two frames are enough here: unlike New Game, these handlers act before the buttons have come
    // in.
    Frames(2);
    type->FindHandler(c.handler)->call(*Find("Menu")->Get<game::Entry>(), nullptr);
    Frames(1);
    EXPECT_EQ(SavedOnDisk(), c.expected) << c.handler;
    EXPECT_EQ(Scene(), "SceneLoader") << c.handler;
    EXPECT_NEAR(SecondsUntilScene(c.level), 2.0, 2.5 / 60) << c.handler;
  }
}

TEST_F(FlowMenu, AFixedLevelThatIsNotInTheGameKeepsTheSave) {
  std::vector<std::string> lines;
  eng::SetLogSink([&](eng::LogLevel, std::string_view line) { lines.emplace_back(line); });
  runtime.assets().RemoveScene("5-2");  // a build without it
  const GameData saved{2, 3, 0, 7700, 1, 1, 2, 5};
  Save(saved);
  Start("Entry");
  Frames(2);
  Find("Menu")->Get<game::Entry>()->Load52();
  Seconds(3);
  eng::SetLogSink(nullptr);
  EXPECT_EQ(Scene(), "Entry") << "no detour through the intro to a level that is not there";
  EXPECT_EQ(SavedOnDisk(), saved);
  bool named = false;
  for (auto& l : lines)
    named |= l.find("\"5-2\"") != std::string::npos;
  EXPECT_TRUE(named) << "the log names the missing level";
}

TEST_F(FlowMenu, DecliningTheVideoOnGameOverGoesBackAStage) {
  struct Case {
    int stage;
    int expectedStage;
  };
  for (Case c : {Case{1, 1}, Case{4, 3}}) {
    Save({c.stage, 3, -1, 61000, 2, 1, 2, 9});
    Start("GameOver");
    Frames(1);
    EXPECT_FALSE(Shown("Canvas/NoVideo"));
    Tap("Canvas/WatchVideo");
    EXPECT_EQ(Scene(), "GameOver") << "no video can be shown yet: the screen stays";
    EXPECT_TRUE(Shown("Canvas/NoVideo")) << "headless runs have no network: the screen says so";
    Tap("Canvas/No");
    EXPECT_EQ(Scene(), "SceneLoader");
    EXPECT_EQ(SavedOnDisk(), (GameData{c.expectedStage, 1, 2, 61000, 0, 0, 0, 0}))
        << "declined at stage " << c.stage;
  }
}

}  // namespace
