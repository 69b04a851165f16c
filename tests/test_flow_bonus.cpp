// The bonus entrances, the bonus stage and the outro, played headless through the real scenes.
#include <climits>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"
#include "game/core/SaveManager.h"
#include "game/flow/BonusStage.h"
#include "game/flow/BonusTrigger.h"
#include "game/flow/OutroManager.h"
#include "game/world/Key.h"
#include "test_flow_fixture.h"

namespace {

using flow_test::GameData;

const std::string kBonusTestLevel =
    std::string(TIDELARK_TEST_DIR) + "/data/flow/BonusTestLevel.json";

class Bonus : public flow_test::Game {
 protected:
  void SetUp() override {
    flow_test::Game::SetUp();
    runtime.assets().AddScene("1-3", kBonusTestLevel);
  }
  // The level with both entrances, started from a save of stage 1, level 3.
  void StartLevel(GameData saved = {1, 3, 2, 1000, 0, 0, 1, 3}) {
    Save(saved);
    Start("1-3");
    Frames(1);
  }
  void MovePlayerTo(const std::string& name) {
    Find("Player")->setPosition(Find(name)->position());
  }
  void MovePlayerAway() { Find("Player")->setPosition({-3, 0.2}); }
};

TEST_F(Bonus, ATimedEntranceCountsTwoSecondsOfStandingAndStartsAgainWhenLeft) {
  StartLevel();
  EXPECT_FALSE(Shown("TimedPlatform")) << "the platform waits for the entrance to open";
  MovePlayerTo("TimedEntrance");
  Seconds(1.9);
  MovePlayerAway();
  Seconds(0.5);
  MovePlayerTo("TimedEntrance");
  Seconds(1.9);
  EXPECT_FALSE(Shown("TimedPlatform")) << "stepping off must start the count again from 2 s";
  EXPECT_TRUE(Shown("SoundManager"));
  Seconds(0.2);
  EXPECT_TRUE(Shown("TimedPlatform")) << "2 s of standing opens the entrance";
  EXPECT_FALSE(Shown("SoundManager")) << "the level music stops when the entrance opens";
  auto* sound = Find("TimedEntrance")->Get<eng::AudioSource>();
  EXPECT_TRUE(sound->enabled() && sound->isPlaying()) << "the entrance's own sound plays";
}

TEST_F(Bonus, ATimedEntranceOpensOnceAndSavesTheRunThreeSecondsLater) {
  StartLevel();
  MovePlayerTo("TimedEntrance");
  Seconds(2.05);
  ASSERT_TRUE(Shown("TimedPlatform"));
  // Progress made since the last checkpoint goes into the save with the entrance's number.
  game::Run().score = 4321;
  game::Run().lifeCount = 5;
  game::Run().projectileNo = game::Weapon::Fireball;
  game::Run().flags.ringCount = 7;
  // Staying on must not start the wait again: the stage loads 3 s after the opening.
  const double waited = SecondsUntilScene("BonusStage", 5);
  EXPECT_NEAR(waited, 3, 0.05);
  const GameData saved = Saved();
  EXPECT_EQ(saved, (GameData{1, 3, 5, 4321, 3, 0, 2, 7}));
}

TEST_F(Bonus, AKeyEntranceTouchedBeforeTheKeyLoadsHalfASecondAfterTheKeyIsTaken) {
  StartLevel();
  MovePlayerTo("KeyEntrance");
  Seconds(1);
  MovePlayerAway();
  Seconds(3);
  EXPECT_EQ(Scene(), "1-3") << "no key, no bonus stage";
  EXPECT_FALSE(Shown("KeyPlatform"));
  game::Run().score = 2500;
  game::Run().lifeCount = 9;  // not saved by a key entrance
  MovePlayerTo("Key");
  Frames(2);
  EXPECT_TRUE(Shown("KeyPlatform")) << "the key shows the entrance's platform";
  const double waited = SecondsUntilScene("BonusStage", 2);
  EXPECT_NEAR(waited, 0.5, 0.05) << "the remembered touch loads the stage wherever the player is";
  // Weapon, lives and rings stay as saved at the level start.
  EXPECT_EQ(Saved(), (GameData{1, 3, 2, 2500, 2, 0, 1, 3}));
}

TEST_F(Bonus, AKeyEntranceOpenedByTheKeyWaitsForTheTouch) {
  StartLevel();
  MovePlayerTo("Key");
  Seconds(2);
  EXPECT_TRUE(Shown("KeyPlatform"));
  EXPECT_EQ(Scene(), "1-3");
  MovePlayerTo("KeyEntrance");
  EXPECT_NEAR(SecondsUntilScene("BonusStage", 2), 0.5, 0.05);
  EXPECT_EQ(Saved().checkPoint, 2);
}

TEST_F(Bonus, ProjectilesDoNotPassAnEntrance) {
  StartLevel();
  auto* thrown = runtime.world().CreateObject("ThrownHammer");
  thrown->setTag("Projectile");
  thrown->setPosition(Find("TimedEntrance")->position());
  thrown->Add<eng::BoxCollider>()->size = {0.1f, 0.1f};
  thrown->Add<eng::Rigidbody>()->bodyType = "Kinematic";
  eng::Ref<eng::GameObject> ref = eng::MakeRef(thrown);
  Frames(3);
  EXPECT_FALSE(ref) << "a projectile in an entrance is destroyed";
}

// The real bonus stage: the lift rises, the player falls out of view and goes back to the level
// of the save, at the entrance's checkpoint, with the points of the bonus stage.
TEST_F(Bonus, TheBonusStageReturnsToTheEntrancesCheckpointWithItsPoints) {
  Save({1, 3, 2, 1000, 3, 0, 0, 0});
  game::Run().flags.enableBonusStage = true;
  Start("BonusStage");
  Frames(1);
  EXPECT_FALSE(game::Run().flags.enableBonusStage) << "the key is spent once the stage starts";
  eng::GameObject* lift = Find("Lift/Platform");
  const float startY = lift->position().y;
  Seconds(1.45);
  EXPECT_NEAR(lift->position().y, startY, 1e-4) << "the lift waits 1.5 s";
  Seconds(10.05);
  EXPECT_NEAR(lift->position().y, startY + 8, 0.03) << "0.8 units a second for 10 s";
  EXPECT_EQ(lift->parent(), nullptr) << "the rising lift is detached from its holder";
  EXPECT_GT(game::Run().score, 1000) << "riding the lift up collects the fruit over it";
  const eng::GameObject* camera = Find("Main Camera");
  const float cameraY = camera->position().y;
  EXPECT_NEAR(Find("Player")->position().y, cameraY - 0.9f, 0.05)
      << "the view climbs with the hero, who stays in its lower part";
  // Off the lift, beyond the ledges: a fall out of the bottom of the view, which stays where it is.
  Find("Player")->setPosition({2.6f, cameraY - 1.0f});
  game::Run().flags.ringCount = 2;  // rings taken on the way up count on in the level
  int framesToFall = 0;
  while (Saved().score == 1000 && framesToFall < 120) {
    Frames(1);
    ++framesToFall;
  }
  ASSERT_LT(framesToFall, 120) << "the fall out of view saves the score";
  EXPECT_LT(Find("Player")->position().y, cameraY - 1.5f);
  EXPECT_FLOAT_EQ(camera->position().y, cameraY) << "the view does not follow the fall";
  const int bonusScore = game::Run().score;
  EXPECT_EQ(Saved().score, bonusScore);
  EXPECT_NEAR(SecondsUntilScene("1-3", 3), 1.5, 0.05) << "back to the saved level 1.5 s later";
  Frames(1);
  EXPECT_EQ(Find("Player")->position(), Find("Starts/Start2")->position())
      << "checkpoint 3 is the third start slot";
  EXPECT_EQ(game::Run().score, bonusScore);
  EXPECT_EQ(Saved(), (GameData{1, 3, 2, bonusScore, 3, 0, 0, 2}));
}

// A bonus stage built in a few lines, to hold the player and the camera where a case needs them.
TEST_F(Bonus, TheExitStartsOnceWhenThePlayerIsMoreThanOneAndAHalfBelowTheCamera) {
  Save({1, 3, 2, 100, 2, 0, 0, 0});
  eng::World& world = runtime.world();
  world.Clear();
  auto* cam = world.CreateObject("Cam");
  cam->setTag("MainCamera");
  cam->Add<eng::Camera>();
  cam->setPosition({0, 4});
  auto* player = world.CreateObject("Hero");
  player->setTag("Player");
  player->setPosition({0, 3});
  world.CreateObject("Canvas")->Add<game::SaveManager>();
  auto* holder = world.CreateObject("Holder");
  holder->setPosition({1, 1});
  auto* lift = world.CreateObject("Lift", holder);
  lift->setLocalPosition({0.5f, 0.5f});
  auto* stage = world.CreateObject("Stage")->Add<game::BonusStage>();
  stage->platform = eng::MakeRef(lift);
  Seconds(2);
  EXPECT_NEAR(lift->position().x, 1.5f, 1e-5) << "the detached lift keeps its place";
  struct Case {
    float y;
    bool exits;
  };
  for (const Case c : {Case{2.6f, false}, Case{2.5f, false}, Case{2.49f, true}}) {
    player->setPosition({0, c.y});
    game::Run().score = 700;
    Frames(1);
    EXPECT_EQ(Saved().score, c.exits ? 700 : 100) << "player at y = " << c.y;
  }
  game::Run().score = 900;
  player->setPosition({0, 1});
  Frames(10);
  EXPECT_EQ(Saved().score, 700) << "the exit happens once";
  EXPECT_NEAR(SecondsUntilScene("1-3", 3), 1.5 - 10 / 60.0, 0.05);
}

TEST_F(Bonus, EntrancesWithoutTheSaveHolderOpenButStayInTheLevelWithOneLogLineEach) {
  Save({1, 3, 2, 1000, 0, 0, 1, 3});
  Start("1-3");
  Find("Canvas")->setName("Hud");  // before anything starts: the level has no "Canvas"
  eng::LogCapture log;
  Frames(1);
  MovePlayerTo("TimedEntrance");
  Seconds(6);
  EXPECT_TRUE(Shown("TimedPlatform")) << "the entrance still opens";
  EXPECT_FALSE(Shown("SoundManager"));
  EXPECT_EQ(Scene(), "1-3");
  EXPECT_EQ(runtime.world().pendingScene(), "");
  int lines = 0;
  for (const std::string& line : log.Lines())
    lines += line.find("BonusTrigger") != std::string::npos;
  EXPECT_EQ(lines, 2) << "one line for each entrance without its save holder";
}

// An entrance numbered for no checkpoint would save a restart point the level does not have.
TEST_F(Bonus, AnEntranceWithNoSuchCheckpointSavesTheLevelStartWithOneLogLine) {
  for (int number : {99, INT_MIN, 1}) {
    SCOPED_TRACE(number);
    Save({1, 3, 2, 1000, 0, 0, 1, 3});
    Start("1-3");
    Find("TimedEntrance")->Get<game::BonusTrigger>()->checkPointNo = number;  // before its start
    eng::LogCapture log;
    Frames(1);
    MovePlayerTo("TimedEntrance");
    ASSERT_GT(SecondsUntilScene("BonusStage", 6), 0);
    EXPECT_EQ(Saved().checkPoint, 0);
    int lines = 0;
    for (const std::string& line : log.Lines())
      lines += line.find("\"TimedEntrance\": BonusTrigger.checkPointNo") != std::string::npos;
    EXPECT_EQ(lines, 1);
  }
}

// The secret of 1-1: standing on the high plank after the second pair of planks.
TEST_F(Bonus, TheHighPlankOf1_1HidesATimedEntranceBackAtCheckpoint3) {
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  runtime.assets().AddScene("1-1", std::string(TIDELARK_SOURCE_ASSETS) + "/levels/1-1.tmj");
  Save({1, 1, 2, 500, 2, 0, 0, 0});
  Start("1-1");
  Frames(1);
  game::BonusTrigger* entrance = nullptr;
  for (const auto& o : runtime.world().objects())
    if (auto* t = o->Get<game::BonusTrigger>()) entrance = t;
  ASSERT_TRUE(entrance) << "1-1 has a bonus entrance";
  eng::GameObject* pad = entrance->platform.get();
  ASSERT_TRUE(pad);
  EXPECT_FALSE(pad->activeInHierarchy());
  // The real hero, dropped onto the plank above the entrance, stands still there.
  Find("Player")->setPosition(entrance->gameObject().position() + eng::Vec2{0, 0.1f});
  Seconds(2.2);
  EXPECT_TRUE(pad->activeInHierarchy()) << "2 s on the plank open the entrance";
  EXPECT_FALSE(Shown("SoundManager")) << "the level music stops";
  // Opened a little after the hero landed, within the 2.2 s: 3 s from then.
  const double waited = SecondsUntilScene("BonusStage", 4);
  EXPECT_GT(waited, 2.7);
  EXPECT_LE(waited, 3.0);
  EXPECT_EQ(Saved().checkPoint, 3);
}

class Outro : public flow_test::Game {};

TEST_F(Outro, TheHeroWalksInTheSceneRunsOnceAndTheMenuComesThirteenSecondsAfterArrival) {
  Save({6, 4, 3, 98765, 2, 1, 2, 4});
  Start("Outro");
  Frames(1);
  EXPECT_EQ(Saved(), (GameData{0, 4, 3, 98765, 2, 1, 2, 4})) << "only the stage is cleared";
  eng::GameObject* hero = Find("Hero");
  const float right = eng::Camera::main()->ViewportToWorld({1, 1}).x;
  const float startX = -right - 0.5f;
  EXPECT_NEAR(hero->position().x, startX + 0.5f / 60, 1e-4) << "half a unit beyond the left edge";
  EXPECT_FALSE(Shown("Heart"));
  EXPECT_FALSE(Shown("Story/Band/Ending"));
  EXPECT_EQ(TextOf("Story/Band/Ending/Score/Value"), "98765") << "the final score, from the save";
  const std::string walkLine = TextOf("Story/Band/Line");
  EXPECT_TRUE(Shown("Story/Band/Line")) << "a story line while the hero walks in";
  EXPECT_FALSE(walkLine.empty());
  Seconds(2);
  EXPECT_NEAR(hero->position().x, startX + 0.5f * (2 + 1 / 60.0f), 1e-3) << "0.5 units a second";
  const eng::Vec2 marker = Find("Outro/Marker")->position();
  const double walk = (marker.x - startX) / 0.5;
  const int arrival = int(std::ceil(walk * 60));  // the frame the hero reaches the marker
  Frames(arrival - 121);
  EXPECT_EQ(hero->position(), marker);
  auto* outro = Find("Outro")->Get<game::OutroManager>();
  EXPECT_EQ(outro->step(), 1) << "arrival starts the scripted scene";
  auto* mirel = Find("Mirel")->Get<eng::Animator>();
  // The steps come every 1.5 s, then 2 s and 5 s; the heart and the end title show at the fifth,
  // the story line gives way to them. A scene started again while the hero stands on the marker
  // would never get past the first step.
  struct Step {
    double at;  // seconds after the arrival
    int step;
    const char* mirelState;
    bool heart;
  };
  const Step steps[] = {{1.4, 1, "Caged", false}, {1.6, 2, "Release1", false},
                        {3.1, 3, "Free", false},  {4.6, 4, "Front", false},
                        {6.1, 5, "Joy", true},    {8.1, 6, "Front", true},
                        {12.9, 6, "Front", true}};
  std::string lastLine = walkLine;
  int lineChanges = 0;
  double now = 0;
  for (const Step& s : steps) {
    Seconds(s.at - now);
    now = s.at;
    EXPECT_EQ(outro->step(), s.step) << s.at << " s after arrival";
    EXPECT_TRUE(mirel->IsInState(s.mirelState)) << s.at << " s: companion not " << s.mirelState;
    EXPECT_EQ(Shown("Heart"), s.heart) << s.at << " s after arrival";
    EXPECT_EQ(Shown("Story/Band/Ending"), s.heart) << s.at << " s: the end title with the heart";
    EXPECT_EQ(Shown("Story/Band/Line"), !s.heart) << s.at << " s: the story line before it";
    if (!s.heart && TextOf("Story/Band/Line") != lastLine) {
      lastLine = TextOf("Story/Band/Line");
      ++lineChanges;
    }
  }
  EXPECT_GE(lineChanges, 2) << "the story goes on as the scene plays";
  EXPECT_EQ(Saved(), (GameData{0, 4, 3, 98765, 2, 1, 2, 4})) << "the ending saves nothing more";
  EXPECT_NEAR(SecondsUntilScene("Entry", 1), 0.1, 0.05) << "the menu 13 s after the arrival";
  Frames(2);
  EXPECT_FALSE(Shown("Canvas/Buttons/Continue")) << "a finished game cannot be continued";
}

}  // namespace
