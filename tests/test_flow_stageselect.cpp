// The main menu's stage select from the outside: the real "Entry" scene driven by pointer taps
// and keys through the UI, the progress read from and written to the preferences by entering
// level scenes (the stand-in level served under each level's name).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/TiledLevelLoader.h"
#include "engine/platform/Preferences.h"
#include "game/core/LevelProgress.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"
#include "support/expected_log.h"
#include "test_flow_fixture.h"

namespace {

using flow_test::GameData;
using game::LevelId;
using game::LevelProgress;

// The order is shared by the names in LevelButton and by the `open` columns of the cases, so an
// index from 0 to 3 means the same level in all of them. A change to one needs the same change in
// the others.
constexpr const char* kLevels[] = {"1-4", "3-1", "5-2", "6-3"};
const std::string kPanel = "Canvas/StageSelect";
// Index 2, for example, gives "Canvas/StageSelect/Panel/Level52". The index is not checked and has
// to stay within 0 to 3.
std::string LevelButton(int i) {
  static const char* names[] = {"Level14", "Level31", "Level52", "Level63"};
  return kPanel + "/Panel/" + names[i];
}

// Adds to the shared fixture what the stage select needs: levels to choose from, a stored
// progress, and input that passes through the UI one frame at a time.
class FlowStageSelect : public flow_test::Game {
 protected:
  // Call this before the menu starts, because a level without a scene is shown locked whatever the
  // progress says.
  void ServeLevels(std::initializer_list<const char*> names) {
    for (const char* n : names)
      runtime.assets().AddScene(n, flow_test::kStandInLevel);
  }
  // Stores the text as given, without going through LevelProgress, so a test can also plant a
  // broken value.
  void Reached(const char* stored) { eng::Prefs().SetString(LevelProgress::kKey, stored); }
  // The menu with every button shown.
  void MenuReady() {
    Start("Entry");
    Seconds(2.5);
  }
  // The injected function may refer to the caller's locals, as the lambdas in Press and Touch do.
  // It is therefore cleared after its one step and cannot run again once those are gone.
  void StepWith(const std::function<void(eng::InputState&)>& inject) {
    runtime.injectInput = inject;
    runtime.Step();
    runtime.injectInput = nullptr;
  }
  // Down and up take a frame each. Without the release, a second press of the same key would not
  // be a new press.
  void Press(eng::Key key) {
    StepWith([&](eng::InputState& in) { in.SetKey(key, true); });
    StepWith([&](eng::InputState& in) { in.SetKey(key, false); });
  }
  // A finger on the centre of the object at `path`, down and up, through the UI's hit test.
  void Touch(const std::string& path) {
    auto* o = Find(path);
    ASSERT_TRUE(o) << path;
    eng::Vec2 ui = o->Get<eng::RectTransform>()->rect().Center();
    // The UI's y grows upwards and the pointer's y downwards, on a canvas 480 high: a centre at y
    // = 100 is touched at 380.
    eng::Vec2 canvas{ui.x, 480 - ui.y};
    StepWith([&](eng::InputState& in) { in.PointerDown(3, canvas); });
    StepWith([&](eng::InputState& in) { in.PointerUp(3); });
  }
  bool Open(int i) { return Find(LevelButton(i))->Get<eng::Button>()->interactable; }
  // Adds the red parts of picture and label, which come to 2 when both are at full brightness. The
  // test's limit of 1.5 is therefore missed as soon as either one is dimmed to half.
  float Brightness(int i) {
    auto* o = Find(LevelButton(i));
    return o->Get<eng::Image>()->color.r + o->Get<eng::Text>()->color.r;
  }
  eng::GameObject* Focused() { return eng::UiSystem::Current()->focused(); }
  // The default text tells a key that was never written from one that holds an empty string.
  std::string Stored() { return eng::Prefs().GetString(LevelProgress::kKey, "<none>"); }
};

TEST_F(FlowStageSelect, LevelNamesAreReadStrictly) {
  struct Case {
    const char* name;
    std::optional<LevelId> level;
  };
  // A level name is two numbers from 1 up with a single dash between them, and nothing before,
  // after or in place of a digit. The last row has a number too large for a 32-bit int, which must
  // be refused and not wrapped.
  const Case cases[] = {
      {"1-4", LevelId{1, 4}},
      {"12-30", LevelId{12, 30}},
      {"Entry", {}},
      {"BonusStage", {}},
      {"0-1", {}},
      {"1-0", {}},
      {"1-", {}},
      {"-1-4", {}},
      {"1-4-2", {}},
      {" 1-4", {}},
      {"+1-4", {}},
      {"99999999999-1", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LevelProgress::FromSceneName(c.name), c.level) << c.name;
}

TEST_F(FlowStageSelect, EnteringALevelKeepsTheFurthestReached) {
  test_support::ExpectedLog expectedLog(
      {"\"furthestLevel\" holds \"not a level\"",
       "Scene \"1-4\": ", "Going back to \"Entry\" instead of \"1-4\""});
  ServeLevels({"3-1"});
  Reached("not a level");  // a broken value is replaced, not kept
  Start("1-2");
  Frames(1);
  EXPECT_EQ(Stored(), "1-2");
  Start("1-1");
  Frames(1);
  EXPECT_EQ(Stored(), "1-2") << "going back to an earlier level keeps the furthest";
  Start("3-1");
  Frames(1);
  EXPECT_EQ(Stored(), "3-1");
  Start("Entry");
  Frames(1);
  EXPECT_EQ(Stored(), "3-1") << "the menu is no level";
  eng::Preferences onDisk(folder.string());
  EXPECT_EQ(onDisk.GetString(LevelProgress::kKey), "3-1") << "written when the level starts";

  // The intro alone does not count: a level that is not there is never entered.
  Save({1, 4, 2, 0, 0, 0, 0, 0});
  eng::Prefs().DeleteKey(LevelProgress::kKey);
  Start("SceneLoader");
  EXPECT_GT(SecondsUntilScene("Entry", 5), 0);
  EXPECT_EQ(Stored(), "<none>");
}

TEST_F(FlowStageSelect, EachLevelOpensOnceReached) {
  test_support::ExpectedLog expectedLog({"\"furthestLevel\" holds \"6-3x\""});
  ServeLevels({"1-4", "3-1", "5-2", "6-3"});
  struct Case {
    const char* stored;  // null: never played
    bool open[4];        // 1-4, 3-1, 5-2, 6-3
  };
  const Case cases[] = {
      {nullptr, {false, false, false, false}}, {"1-3", {false, false, false, false}},
      {"1-4", {true, false, false, false}},    {"2-9", {true, false, false, false}},
      {"3-1", {true, true, false, false}},     {"5-1", {true, true, false, false}},
      {"5-2", {true, true, true, false}},      {"6-2", {true, true, true, false}},
      {"6-3", {true, true, true, true}},       {"12-1", {true, true, true, true}},
      {"6-3x", {false, false, false, false}},
  };
  for (const Case& c : cases) {
    if (c.stored)
      Reached(c.stored);
    else
      eng::Prefs().DeleteKey(LevelProgress::kKey);
    MenuReady();
    EXPECT_FALSE(Shown(kPanel));
    Tap("Canvas/Buttons/Stages");
    ASSERT_TRUE(Shown(kPanel));
    const std::string what = c.stored ? c.stored : "nothing";
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Open(i), c.open[i]) << kLevels[i] << " with " << what << " reached";
      EXPECT_EQ(Brightness(i) > 1.5f, c.open[i]) << kLevels[i] << ": locked shows dimmed";
    }
  }
}

TEST_F(FlowStageSelect, EachOpenLevelShowsItsBestTime) {
  ServeLevels({"1-4", "3-1", "5-2", "6-3"});
  game::Records::Submit({1, 4}, {20410, 31250});
  game::Records::Submit({5, 2}, {60, 10});
  game::Records::Submit({6, 3}, {30021, 15400});  // cleared once, but not open: hidden
  Reached("5-2");
  MenuReady();
  Tap("Canvas/Buttons/Stages");
  ASSERT_TRUE(Shown(kPanel));
  const char* names[] = {"Best14", "Best31", "Best52", "Best63"};
  const char* shown[] = {"340.17", "", "1.00", ""};
  for (int i = 0; i < 4; ++i) {
    auto* o = Find(kPanel + "/Panel/" + names[i]);
    ASSERT_TRUE(o) << names[i];
    EXPECT_EQ(o->Get<eng::Text>()->text, shown[i]) << kLevels[i];
  }
}

TEST_F(FlowStageSelect, ByTouchALevelNotInTheGameStaysLockedAndBackCloses) {
  ServeLevels({"1-4", "6-3"});          // 3-1 is among the shipped levels
  runtime.assets().RemoveScene("5-2");  // and 5-2 is not in this game
  Reached("6-3");
  const GameData saved{2, 1, 0, 300, 0, 0, 0, 0};
  Save(saved);
  MenuReady();
  // The new-game question leaves the stages button uncovered; one dialog at a time.
  Tap("Canvas/Buttons/NewGame");
  ASSERT_TRUE(Shown("Canvas/NewGameWarning"));
  Touch("Canvas/Buttons/Stages");
  EXPECT_FALSE(Shown(kPanel));
  Tap("Canvas/NewGameWarning/No");
  Touch("Canvas/Buttons/Stages");
  ASSERT_TRUE(Shown(kPanel));
  EXPECT_TRUE(Open(0));
  EXPECT_TRUE(Open(1));
  EXPECT_FALSE(Open(2));
  EXPECT_TRUE(Open(3));
  Touch(LevelButton(2));
  Frames(1);
  EXPECT_EQ(Scene(), "Entry");
  EXPECT_TRUE(Shown(kPanel)) << "a tap on a locked level does nothing";
  EXPECT_EQ(SavedOnDisk(), saved);
  Touch(kPanel + "/Panel/Back");
  EXPECT_FALSE(Shown(kPanel));
  EXPECT_EQ(SavedOnDisk(), saved);
  Touch("Canvas/Buttons/Stages");
  Touch(LevelButton(3));
  EXPECT_EQ(Scene(), "SceneLoader");
  EXPECT_EQ(SavedOnDisk(), (GameData{6, 3, 2, 300, 4, 0, 0, 0}));
}

// The shipped 5-2, not a stand-in: it opens once reached and starts at its fourth checkpoint
// (start slot 3), with two spare lives and what the save held.
TEST_F(FlowStageSelect, FiveTwoStartsAtItsFourthCheckpoint) {
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  ASSERT_TRUE(runtime.world().SceneExists("5-2"));
  Reached("5-1");
  MenuReady();
  Tap("Canvas/Buttons/Stages");
  EXPECT_FALSE(Open(2)) << "5-2 is locked before it has been reached";
  Tap(kPanel + "/Panel/Back");

  Reached("5-2");
  const GameData saved{5, 1, 0, 41200, 2, 1, 2, 3};
  Save(saved);
  MenuReady();
  Tap("Canvas/Buttons/Stages");
  ASSERT_TRUE(Open(2));
  EXPECT_EQ(Focused(), Find(LevelButton(2))) << "the focus starts on the furthest open level";
  Touch(LevelButton(2));
  EXPECT_EQ(Scene(), "SceneLoader");
  EXPECT_EQ(SavedOnDisk(), (GameData{5, 2, 2, 41200, 4, 1, 2, 3}));
  EXPECT_NEAR(SecondsUntilScene("5-2"), 2.0, 2.5 / 60);
  Frames(2);
  eng::GameObject* player = runtime.world().FindWithTag("Player");
  eng::GameObject* slot = Find("Start 3");
  eng::GameObject* checkpoint = Find("Checkpoint 4");
  ASSERT_TRUE(player && slot && checkpoint);
  EXPECT_NEAR(slot->position().x, checkpoint->position().x, 0.01) << "slot 3 is checkpoint 4's";
  EXPECT_NEAR(player->position().x, slot->position().x, 0.05) << "the hero starts at slot 3";
  EXPECT_NEAR(player->position().y, slot->position().y, 0.1);
  EXPECT_GT(player->position().x, Find("Start 0")->position().x + 50) << "not at the level's start";
  EXPECT_EQ(game::Run().lifeCount, 2);
  EXPECT_EQ(game::Run().score, 41200);
}

TEST_F(FlowStageSelect, ThePanelWorksByKeysAlone) {
  ServeLevels({"1-4", "3-1", "4-2", "5-2", "6-3"});
  Reached("3-1");
  const GameData saved{4, 2, 1, 5100, 3, 0, 1, 2};
  Save(saved);
  MenuReady();
  Press(eng::Key::Down);  // shows the focus on the top button, continue
  ASSERT_EQ(Focused(), Find("Canvas/Buttons/Continue"));
  for (int i = 0; i < 3; ++i)  // new game, settings, stages
    Press(eng::Key::Down);
  ASSERT_EQ(Focused(), Find("Canvas/Buttons/Stages"));
  Press(eng::Key::Enter);
  ASSERT_TRUE(Shown(kPanel));
  EXPECT_EQ(Focused(), Find(LevelButton(1))) << "the focus starts on the furthest open level";
  // Locked levels are passed by; the focus never leaves the panel.
  std::vector<eng::GameObject*> visited;
  for (eng::Key k : {eng::Key::Right, eng::Key::Right, eng::Key::Left, eng::Key::Left,
                     eng::Key::Left, eng::Key::Up, eng::Key::Down, eng::Key::Down}) {
    Press(k);
    visited.push_back(Focused());
  }
  for (eng::GameObject* o : visited) {
    ASSERT_TRUE(o);
    EXPECT_NE(o, Find(LevelButton(2)));
    EXPECT_NE(o, Find(LevelButton(3)));
    EXPECT_TRUE(o == Find(LevelButton(0)) || o == Find(LevelButton(1)) ||
                o == Find(kPanel + "/Panel/Back"))
        << o->name() << " is outside the panel";
  }
  EXPECT_EQ(visited.back(), Find(kPanel + "/Panel/Back"));

  Press(eng::Key::Escape);
  EXPECT_FALSE(Shown(kPanel)) << "Escape closes the panel";
  EXPECT_EQ(Scene(), "Entry");
  EXPECT_EQ(Focused(), Find("Canvas/Buttons/Stages")) << "back where it was opened";
  Press(eng::Key::PadA);
  ASSERT_TRUE(Shown(kPanel));
  Press(eng::Key::PadB);
  EXPECT_FALSE(Shown(kPanel)) << "and so does the pad's B";
  EXPECT_EQ(SavedOnDisk(), saved) << "looking at the stages changes nothing";

  Press(eng::Key::Enter);
  Press(eng::Key::Left);
  ASSERT_EQ(Focused(), Find(LevelButton(0)));
  Press(eng::Key::Enter);
  EXPECT_EQ(Scene(), "SceneLoader");
  EXPECT_EQ(SavedOnDisk(), (GameData{1, 4, 2, 5100, 2, 0, 1, 2}));
  EXPECT_NEAR(SecondsUntilScene("1-4"), 2.0, 2.5 / 60);
}

// The shipped 6-3 from the stage select: the intro, then the level with the hero at its fourth
// checkpoint (start slot 3), the score, pot, weapon and rings kept from the save.
TEST_F(FlowStageSelect, TheShippedSixThreeStartsAtItsFourthCheckpoint) {
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);  // the real map, not a stand-in
  Reached("6-3");
  Save({2, 2, 0, 4400, 0, 0, 2, 1});
  MenuReady();
  Touch("Canvas/Buttons/Stages");
  ASSERT_TRUE(Shown(kPanel));
  ASSERT_TRUE(Open(3)) << "6-3 is in the game";
  Touch(LevelButton(3));
  EXPECT_EQ(Scene(), "SceneLoader");
  EXPECT_EQ(SavedOnDisk(), (GameData{6, 3, 2, 4400, 4, 0, 2, 1}));
  ASSERT_GT(SecondsUntilScene("6-3", 5), 0);
  Frames(2);
  eng::GameObject* player = runtime.world().FindByName("Player");
  ASSERT_TRUE(player);
  // Checkpoint 4 of 6-3 stands at x 103 (its start slot beside it), well past checkpoint 3 (79.4).
  EXPECT_NEAR(player->position().x, 103.0, 0.5);
  EXPECT_EQ(game::Run().projectileNo, game::Weapon::Fireball) << "the saved weapon";
}

}  // namespace
