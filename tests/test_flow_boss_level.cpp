// The stage's last level in the flow: the exit of 1-3 saves level 4, and the intro then plays the
// real boss level 1-4, with its boss waiting out of sight and its own music switch.
#include "engine/data/TiledLevelLoader.h"
#include "game/core/RunState.h"
#include "game/enemies/Boss.h"
#include "game/enemies/BossThemeManager.h"
#include "test_flow_fixture.h"

namespace {

class FlowBossLevel : public flow_test::Game {
 protected:
  void SetUp() override {
    flow_test::Game::SetUp();
    runtime.builder().SetMapLoader(eng::BuildTiledLevel);  // the real map, not a stand-in
  }
};

TEST_F(FlowBossLevel, TheTallyAfter1To3LeadsToTheBossLevel) {
  // What the exit of 1-3 leaves in the save.
  Save({1, 4, 2, 4200, 0, 0, 1, 0});
  Start("SceneLoader");
  EXPECT_NEAR(SecondsUntilScene("1-4"), 2.0, 2.5 / 60) << "the intro plays 1-4";
  Frames(2);
  const game::Boss* boss = game::Boss::current();
  ASSERT_TRUE(boss) << "1-4 ends with a boss";
  EXPECT_EQ(boss->state(), game::Boss::State::Hidden) << "out of sight at the start";
  EXPECT_FALSE(boss->isFinalBoss);
  ASSERT_TRUE(game::BossThemeManager::current());
  EXPECT_EQ(game::BossThemeManager::current()->music(), game::BossThemeManager::Music::Stage);
  EXPECT_EQ(game::Run().score, 4200) << "the level took the saved score";
}

}  // namespace
