// The pot and the rings across the level flow, through the real scenes: the pot flag taken from
// the save when a level is created, the pot's worth at the exit, and a new game's ring count.
#include <string>

#include "engine/physics/Physics2D.h"
#include "game/core/RunState.h"
#include "game/world/Pot.h"
#include "test_flow_fixture.h"

namespace {

using flow_test::GameData;
using game::PlayerController;
using game::Pot;
using WorldFlow = flow_test::Game;

TEST_F(WorldFlow, ALevelTakesThePotFlagFromTheSaveBeforeAnythingStarts) {
  struct Case {
    const char* name;
    int saved;
    bool before;  // the flag left over from the last level
    bool expected;
  };
  for (Case c : {Case{"taken before a restart", 1, false, true},
                 Case{"a level without a pot after one with it", 0, true, false}}) {
    SCOPED_TRACE(c.name);
    Save({1, 2, 2, 500, 0, c.saved, 0, 0});
    game::Run().flags.potCollected = c.before;
    Start("1-1");  // built and awake; nothing has started yet
    EXPECT_EQ(game::Run().flags.potCollected, c.expected);
    Frames(2);
    EXPECT_EQ(game::Run().flags.potCollected, c.expected);
  }
}

TEST_F(WorldFlow, APotTakenInTheLevelDoublesTheVitalityBonusAtTheExit) {
  Save({1, 1, 2, 2000, 0, 0, 0, 0});
  Start("1-1");
  Frames(1);
  // The stand-in player, made able to touch triggers.
  auto* player = Find("Player");
  player->Add<eng::Rigidbody>()->setType(eng::BodyType::Kinematic);
  auto* pot = runtime.world().Instantiate(eng::TemplateRef{"world/Pot"}, {0, 3});
  Frames(1);
  game::Run().vitalityCount = 7;
  player->setPosition(pot->position() + eng::Vec2{0, 0.1f});
  Frames(2);
  EXPECT_TRUE(game::Run().flags.potCollected);
  EXPECT_EQ(game::Run().score, 3000);
  EXPECT_EQ(SavedOnDisk().potCollected, 1);
  // Restarting here would find the pot gone; going on through the exit values each unit at 300.
  auto* exit = Find("Exit");
  player->setPosition({exit->position().x, exit->position().y + 3});
  Frames(1);
  EXPECT_EQ(SavedOnDisk().score, 3000 + 7 * 300);
  EXPECT_EQ(SavedOnDisk().potCollected, 0) << "the next level has its own pot";
}

TEST_F(WorldFlow, ANewGameStartsTheRingCountAgain) {
  Save({3, 2, 1, 48250, 2, 1, 2, 2});
  game::Run().flags.ringCount = 2;
  Start("Entry");
  Seconds(2.5);
  Tap("Canvas/Buttons/NewGame");
  Tap("Canvas/NewGameWarning/Yes");
  EXPECT_EQ(game::Run().flags.ringCount, 0);
  EXPECT_EQ(SavedOnDisk().ringCount, 0);
}

}  // namespace
