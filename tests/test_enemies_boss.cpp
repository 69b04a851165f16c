// The boss fight from the outside: hidden until the view holds the whole body, the blink intro,
// its paced steps and throws, hits that count only on the head, the flames going out with the
// head, the saved record and the timed end of the level; the boss music switch; and the lookups
// that only skip their own step when the level lacks a piece.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Preferences.h"
#include "game/core/RunState.h"
#include "game/core/SaveManager.h"
#include "game/enemies/Boss.h"
#include "game/enemies/BossHead.h"
#include "game/enemies/BossProjectile.h"
#include "game/enemies/BossThemeManager.h"
#include "game/world/MovingPlatform.h"
#include "support/expected_log.h"
#include "test_enemies_level.h"

namespace {

using enemies_test::EnemyLevel;
using enemies_test::kFrame;
using eng::Vec2;

// The fixture's view spans x −1.67 … 3.67; the boss's body is 0.4 wide.
constexpr float kHiddenX = 3.6f;

// Chooses which optional parts of the arena get built. A part switched off leaves its pointer in
// BossLevel null, which is how the missing-piece test gets a boss without a save holder, a
// platform or boss music.
struct Pieces {
  bool canvas = true;
  bool platform = true;
  bool theme = true;
};

// Builds the arena first and spawns the boss last, then keeps plain pointers to the parts for the
// tests. At the default x of 2.5 the body's right edge is at 2.7, inside the view's 3.67, so the
// intro can start without moving the camera.
struct BossLevel : EnemyLevel {
  explicit BossLevel(float bossX = 2.5f, Pieces pieces = {}, const char* templ = "enemies/Boss1") {
    Ground(-20, 40);
    if (pieces.canvas) {
      auto* canvas = world().CreateObject("Canvas");
      save = canvas->Add<game::SaveManager>();
      // These starting values differ from what the defeat test expects to be saved (stage 2, level
      // 1, checkpoint 0, pot 0, three lives), so a field that was merely carried over would show
      // up there.
      save->stageNo = 1;
      save->levelNo = 4;
      save->lifeCount = 2;
      save->checkPoint = 3;
      save->potCollected = 1;
    }
    if (pieces.platform) {
      auto* lift = world().CreateObject("Lift");
      lift->setPosition({1, 1.5f});
      lift->Add<eng::BoxCollider>()->setSize({0.6f, 0.075f});
      platform = lift->Add<game::MovingPlatform>();
      platform->speed = 1;
      platform->localWaypoints = {{0, 0, 0}, {0, 1, 0}};
    }
    if (pieces.theme) {
      // The fixture has no sound manager: the music switch says so when it starts.
      themeLog = std::make_unique<test_support::ExpectedLog>(
          std::vector<std::string>{"BossThemeManager: soundManager is not set"});
      auto* music = world().CreateObject("BossThemeManager");
      // The switch reacts to a player passing above it, as the music tests show. At x = -10 it
      // stays clear of where the boss tests put the player.
      music->setPosition({-10, 0});
      music->Add<eng::AudioSource>();
      music->Add<game::BossThemeManager>();
    }
    // A failed spawn leaves boss and head null instead of crashing here, so each test asserts them
    // before use. The head has to be the template's first child.
    auto* o = Spawn(templ, {bossX, 0.3f});
    boss = o ? o->Get<game::Boss>() : nullptr;
    head = o ? o->GetChild(0)->Get<game::BossHead>() : nullptr;
    // The platform is linked by hand once the boss exists and before any frame runs. Without the
    // platform piece the reference stays unset.
    if (boss && platform) boss->platform = eng::MakeRef(&platform->gameObject());
    // Successful and refused loads go into the same list, so the tests can check the requested
    // scene whether or not it can be loaded here. Both callbacks capture this, so the fixture must
    // stay where it was constructed.
    world().onSceneLoaded = [this](const std::string& name) { loads.push_back(name); };
    world().onSceneLoadFailed = [this](const std::string& name, const std::string&) {
      loads.push_back(name);
    };
  }
  eng::GameObject& body() { return boss->gameObject(); }
  eng::GameObject& headObject() { return head->gameObject(); }
  // Read afresh on each call, because the head moves with the walking body and a stored point
  // would soon miss it.
  eng::Vec2 HeadCentre() { return headObject().Get<eng::BoxCollider>()->bounds().Center(); }
  // Frames until the fight has begun (intro over), at most 2 s.
  bool Fight() {
    for (int i = 0; i < 120 && boss->state() != game::Boss::State::Fighting; ++i)
      Frame();
    // False means the boss never came into view or the intro hung, so callers assert the result
    // before relying on the fight.
    return boss->state() == game::Boss::State::Fighting;
  }
  // Hits the head until it is gone, and stops in the frame the boss sees itself beaten.
  void Beat() {
    // Each round lands one hit at the head's current place and waits up to 20 frames for life to
    // drop. If it doesn't, the assertion returns from this helper, which also keeps the loop from
    // running forever. It ends only the helper, not the test that called it.
    while (head->life > 0) {
      const int life = head->life;
      HitAt(HeadCentre());
      for (int i = 0; i < 20 && head->life == life; ++i)
        Frame();
      ASSERT_LT(head->life, life) << "a hit on the head counts";
      if (head->life > 0) Frames(15);  // the hit box leaves the head before the next
    }
    // The boss may notice the lost head some frames after the last hit. Stopping in exactly that
    // frame gives the defeat test its zero point for the +1 s, +2 s and +9 s checks.
    for (int i = 0; i < 10 && boss->state() != game::Boss::State::Beaten; ++i)
      Frame();
    ASSERT_EQ(boss->state(), game::Boss::State::Beaten);
  }
  // Counts by tag, so it holds only while the body and the head both keep the "Enemy" tag and the
  // test adds no other enemy to the level.
  int Flames() { return world().CountWithTag("Enemy") - 2; }  // less the body and the head

  game::Boss* boss = nullptr;
  game::BossHead* head = nullptr;
  game::SaveManager* save = nullptr;
  game::MovingPlatform* platform = nullptr;
  std::vector<std::string> loads;  // scenes asked for, loaded or refused
  // Stays null when the theme piece is left out. It is created before the music component is
  // added, so that it is already listening when the message is logged.
  std::unique_ptr<test_support::ExpectedLog> themeLog;
};

// At x = 3.6 the 0.4 wide body reaches from 3.4 to 3.8 while the view ends at 3.67, so the boss
// starts partly visible. The camera is then moved in two steps, first to 0.01 short of the body's
// right edge and then onto it, to pin down the exact frame in which the intro starts.
TEST(EnemiesBoss, HiddenAndUnhittableUntilTheViewHoldsItsRightEdge) {
  BossLevel level(kHiddenX);
  ASSERT_TRUE(level.boss && level.head);
  level.Frames(3);
  auto* bodyRenderer = level.body().Get<eng::SpriteRenderer>();
  EXPECT_FALSE(bodyRenderer->enabled()) << "invisible while partly in view";
  EXPECT_FALSE(level.headObject().Get<eng::SpriteRenderer>()->enabled());
  EXPECT_FALSE(level.headObject().Get<eng::BoxCollider>()->enabled()) << "the head is off";
  level.HitAt(level.HeadCentre());
  level.Frames(5);
  EXPECT_EQ(level.head->life, 5) << "a hit on a hidden boss counts";
  EXPECT_FALSE(level.platform->enabled()) << "the platform stands still until the boss dies";

  // Measured once, which is enough because the hidden boss stands still while the camera moves.
  const float right = level.body().Get<eng::BoxCollider>()->bounds().max.x;
  auto& camera = level.Camera();
  // One hundredth short of its right edge: still hidden.
  camera.setPosition(camera.position() + Vec2{right - level.ViewRight() - 0.01f, 0});
  level.Frames(3);
  EXPECT_EQ(level.boss->state(), game::Boss::State::Hidden);
  camera.setPosition(camera.position() + Vec2{0.01f, 0});
  level.Frame();
  EXPECT_EQ(level.boss->state(), game::Boss::State::Blinking) << "blinks in that frame";
  EXPECT_TRUE(bodyRenderer->enabled()) << "the first blink shows it";
  int frames = 0;
  // The cap of 120 frames turns an intro that never ends into a failed upper bound instead of a
  // hang. One blink of 0.05 s is 3 frames, so 12 blinks give 36 frames and 13 give 39.
  while (level.boss->state() == game::Boss::State::Blinking && frames < 120) {
    level.Frame();
    ++frames;
  }
  // 12 or 13 blinks of 0.05 s (the counter's last frame may fall on either side of 0).
  EXPECT_GE(frames, 36) << "the intro lasts about 0.6 s";
  EXPECT_LE(frames, 39) << "the intro lasts about 0.6 s";
  // The number of blinks may be even or odd, so the end of the intro has to leave the sprites
  // shown whichever way the last blink went.
  EXPECT_TRUE(bodyRenderer->enabled());
  EXPECT_TRUE(level.headObject().Get<eng::SpriteRenderer>()->enabled());
  EXPECT_TRUE(level.headObject().Get<eng::BoxCollider>()->enabled()) << "hittable once fighting";
}

// Records the frame numbers of steps and throws over 8 s and compares their spacing with the
// delays. At 60 frames a second a moveDelay of 0.3 s is 18 frames and 0.3 + 0.2 s is 30, while a
// throwDelay of 1 s is 60 frames and 1 + 2.4 s is 204.
TEST(EnemiesBoss, StepsAndThrowsAtItsOwnPace) {
  BossLevel level;
  ASSERT_TRUE(level.boss);
  // Set before Fight() runs the first frame, so that the whole fight is timed with these delays.
  level.boss->moveDelay = 0.3f;
  level.boss->throwDelay = 1;
  ASSERT_TRUE(level.Fight());
  // Frames from the start of the fight at which the body moved, and at which a flame came.
  std::vector<int> steps, throws;
  float x = level.body().position().x;
  const float x0 = x;
  for (int frame = 1; frame <= 60 * 8; ++frame) {
    const int thrown = level.boss->flamesThrown();
    level.Frame();
    if (level.body().position().x != x) steps.push_back(frame);
    if (level.boss->flamesThrown() != thrown) throws.push_back(frame);
    x = level.body().position().x;
  }
  // These two guard the indexing below: steps[1] and throws[1] must exist before they are read.
  ASSERT_GE(steps.size(), 3u);
  ASSERT_GE(throws.size(), 2u);
  EXPECT_NEAR(level.body().position().x, x0 - 0.03f * float(steps.size()), 1e-4)
      << "steps of 0.03 to the left";
  EXPECT_NEAR(steps[0], 18, 1) << "the first step after moveDelay";
  // The first two steps fall near frames 18 and 48, both before the first throw at about 60, so
  // the wind-up pause can't stretch this interval.
  EXPECT_NEAR(steps[1] - steps[0], 30, 2) << "a step every moveDelay + 0.2 s";
  EXPECT_NEAR(throws[0], 60, 1) << "the first flame after throwDelay";
  EXPECT_NEAR(throws[1] - throws[0], 204, 2) << "a flame every throwDelay + 2.4 s";
  for (int s : steps)
    EXPECT_FALSE(s > throws[0] && s < throws[0] + 18)
        << "walking pauses for the wind-up, frame " << s;
  // Over the 480 frames flames come near frames 60, 264 and 468. Two are expected to be left at
  // the end, found by their object name.
  EXPECT_EQ(level.Count("RedFlame"), 2) << "flames are named so the flame rules apply";
}

// One obstacle beside the boss and the walking direction it should lead to. The layer decides
// whether the obstacle can act as a marker or as a wall.
struct TurnCase {
  const char* name;
  float startStep;  // + walks left
  const char* layer;
  float offset;  // of the obstacle's near edge from the boss's centre, + to the right
  // Uses the sign of startStep: 0.03 walks left and -0.03 walks right, so only a row expecting
  // -0.03 proves a turn at the marker.
  float expectedStep;
};

class EnemiesBossTurns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(EnemiesBossTurns, TurnsAtTheMarkerOnItsLeftAndTheWallOnItsRight) {
  const TurnCase& c = GetParam();
  BossLevel level;
  ASSERT_TRUE(level.boss);
  const Vec2 at = level.body().position();
  const float w = 0.1f;
  // The offset names the near edge, so the centre lies half a width further out. With a width of
  // 0.1, an offset of -0.6 puts the centre 0.65 to the left and 0.15 puts it 0.2 to the right.
  const float centreX = c.offset > 0 ? at.x + c.offset + w / 2 : at.x + c.offset - w / 2;
  level.Box("Obstacle", {centreX, at.y}, {w, 0.6f}, c.layer,
            c.layer == std::string("Ground") ? "Ground" : "", true);
  // Two frames end well inside the intro of about 0.6 s, so the body has not walked yet and the
  // obstacle is still at the offset the case names.
  level.Frames(2);
  EXPECT_NEAR(level.boss->stepDirection(), c.expectedStep, 1e-6);
}

// The marker rows lie on both sides of the 0.65 reach, at 0.6 and 0.7. The others put the wrong
// layer on a side and expect no reaction to it. The case names become part of the test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemiesBossTurns,
    ::testing::Values(TurnCase{"MarkerLeftNear", 0.03f, "PlayerOnly", -0.6f, -0.03f},
                      TurnCase{"MarkerLeftBeyondReach", 0.03f, "PlayerOnly", -0.7f, 0.03f},
                      TurnCase{"GroundLeftIsNoMarker", 0.03f, "Ground", -0.3f, 0.03f},
                      TurnCase{"WallRightNear", 0.03f, "Ground", 0.15f, 0.03f},
                      TurnCase{"MarkerRightIsNoWall", 0.03f, "PlayerOnly", 0.15f, 0.03f}),
    [](const auto& p) { return std::string(p.param.name); });

// Lets the boss walk for 12 s between a marker and a wall and keeps the extremes. It has to go
// 0.10 left before the marker is within 0.65, which steps of 0.03 first achieve at 0.12. On the
// right 0.15 is needed, exactly five steps. The tolerance allows one step either way.
TEST(EnemiesBoss, WalksBetweenTheMarkerAndTheWall) {
  BossLevel level;
  ASSERT_TRUE(level.boss);
  // With no delay a step comes every 0.2 s, about 60 in the 12 s, which is enough to reach both
  // ends several times. A throwDelay of 100 s keeps throws, and the pauses they bring, out of the
  // walk.
  level.boss->moveDelay = 0;
  level.boss->throwDelay = 100;
  const Vec2 at = level.body().position();
  level.Box("Stop", {at.x - 0.8f, at.y}, {0.1f, 0.6f}, "PlayerOnly", "", true);
  level.Box("Wall", {at.x + 0.4f, at.y}, {0.1f, 0.6f}, "Ground", "Ground", true);
  ASSERT_TRUE(level.Fight());
  float leftmost = at.x, rightmost = at.x;
  for (int i = 0; i < 60 * 12; ++i) {
    level.Frame();
    leftmost = std::min(leftmost, level.body().position().x);
    rightmost = std::max(rightmost, level.body().position().x);
  }
  // It turns once the marker's near edge (0.75 left of it) is within 0.65, and the wall's (0.35
  // right) within 0.2.
  EXPECT_NEAR(leftmost, at.x - 0.12f, 0.031f) << "turned right at the marker";
  EXPECT_NEAR(rightmost, at.x + 0.15f, 0.031f) << "turned left at the wall";
}

TEST(EnemiesBoss, OnlyTheHeadTakesHitsAndTheLastOneEndsTheFight) {
  BossLevel level;
  ASSERT_TRUE(level.boss && level.head);
  // A short delay makes sure that a flame is in the air when the head falls, since the test has to
  // see it go out.
  level.boss->throwDelay = 0.1f;
  ASSERT_TRUE(level.Fight());
  // Aimed 0.1 below the body's centre to stay away from the head, where a hit would count and
  // spoil the check.
  const Vec2 bodyCentre = level.body().Get<eng::BoxCollider>()->bounds().Center() - Vec2{0, 0.1f};
  for (int i = 0; i < 8; ++i) {
    level.HitAt(bodyCentre);
    level.Frames(20);
  }
  EXPECT_EQ(level.head->life, 5) << "hits on the body never count";
  level.Seconds(0.5f);
  ASSERT_GE(level.Flames(), 1) << "a flame in flight";
  for (int hit = 1; hit <= 4; ++hit) {
    level.HitAt(level.HeadCentre());
    level.Frames(20);
    EXPECT_EQ(level.head->life, 5 - hit);
  }
  EXPECT_FALSE(game::Run().flags.bossHeadDead) << "four hits of five";
  level.HitAt(level.HeadCentre());
  level.Frames(2);
  EXPECT_TRUE(game::Run().flags.bossHeadDead) << "the fifth ends the fight";
  EXPECT_EQ(level.headObject().parent(), nullptr) << "the head drops off";
  EXPECT_EQ(level.headObject().Get<eng::Rigidbody>()->type(), eng::BodyType::Dynamic);
  EXPECT_FALSE(level.headObject().Get<eng::BoxCollider>()->enabled());
  level.Frame();
  EXPECT_EQ(level.Flames(), 0) << "flames go out with the head";
  // This counter is kept by the flame class itself, so it checks the same thing independently of
  // the tag count above.
  EXPECT_EQ(game::BossProjectile::alive(), 0);
  // The count is kept now and compared after another 5.5 s, far longer than the 0.1 s throwDelay,
  // so a boss that went on throwing would be caught.
  const int thrown = level.boss->flamesThrown();
  const Vec2 headAt = level.headObject().position();
  level.Seconds(0.5f);
  EXPECT_LT(level.headObject().position().x, headAt.x) << "falls off to the left";
  level.Seconds(5);
  EXPECT_EQ(level.boss->flamesThrown(), thrown) << "no flame after the defeat";
  EXPECT_FALSE(level.body().Get<eng::BoxCollider>()->enabled()) << "the body can no longer harm";
}

// A skater or a protected player touching the head is spared, as on the body: the head stays on,
// so the fight can still be won.
TEST(EnemiesBoss, TouchingTheHeadSkatingOrProtectedLeavesItOn) {
  struct Case {
    const char* name;
    bool skating;
    bool fairy;
  };
  // Each case builds a fresh level, but the run state is reached through a global call, so the
  // flags a case sets are cleared again before it ends.
  for (const Case& c : {Case{"skating", true, false}, Case{"protected", false, true}}) {
    SCOPED_TRACE(c.name);
    BossLevel level;
    ASSERT_TRUE(level.boss && level.head);
    level.Player({-1, 0});
    ASSERT_TRUE(level.Fight());
    game::Run().skating = c.skating;
    game::Run().flags.protectPlayer = c.fairy;
    const int score = game::Run().score;
    // This reference turns false when the object is destroyed. It is asserted before level.head is
    // used, because that plain pointer would dangle if the touch had removed the head.
    auto head = eng::MakeRef(&level.headObject());
    level.playerObject().setPosition(level.HeadCentre() - Vec2{0, 0.2f});
    level.Frames(3);
    ASSERT_TRUE(head) << "the head is not broken by a touch";
    EXPECT_EQ(level.head->life, 5);
    EXPECT_EQ(game::Run().score, score) << "and the touch scores nothing";
    EXPECT_FALSE(game::Run().isDead);
    // The protection ends and the player is moved away with no frame in between, so an unprotected
    // touch never happens and only Beat() hits the head.
    game::Run().flags.protectPlayer = false;
    game::Run().skating = false;
    level.playerObject().setPosition({-1.5f, 0});
    level.Frames(20);
    level.Beat();
    EXPECT_TRUE(game::Run().flags.bossHeadDead) << "the fight still ends";
  }
}

TEST(EnemiesBoss, TheDefeatBonusStopsAtTheScoreLimit) {
  BossLevel level;
  ASSERT_TRUE(level.boss && level.save);
  ASSERT_TRUE(level.Fight());
  // Leaves room for 647 points below INT_MAX (2147483647), so the first 5000 bonus already passes
  // the limit. An unchecked addition would overflow the signed int.
  game::Run().score = 2147483000;
  game::Run().vitalityCount = 7;
  level.Beat();
  EXPECT_EQ(game::Run().score, INT_MAX);
  EXPECT_EQ(game::SaveData::LoadGame().value_or(game::GameData{}).score, INT_MAX);
  // Runs past the second bonus, due 1 s after the defeat, with the score already at the limit.
  level.Seconds(1.1f);
  EXPECT_EQ(game::Run().score, INT_MAX) << "the second bonus too";
}

// One way of winning: perUnit is what each unit of vitality adds to the saved score, 150 normally
// and 300 with the pot, and next is the scene that must be requested at the end.
struct DefeatCase {
  const char* name;
  bool pot;
  bool finalBoss;
  int perUnit;
  const char* next;
};

class EnemiesBossDefeat : public ::testing::TestWithParam<DefeatCase> {};

// Follows the ending on a clock that starts in the frame Beat() stops. Waits end a frame or two
// before each moment, so every event is checked both not to come early and not to come late.
TEST_P(EnemiesBossDefeat, SavesTheNextStageThenClearsTheLevelAndLoadsTheNextScene) {
  const DefeatCase& c = GetParam();
  BossLevel level(2.5f, {}, c.finalBoss ? "enemies/Boss6" : "enemies/Boss1");
  ASSERT_TRUE(level.boss && level.save);
  EXPECT_EQ(level.boss->isFinalBoss, c.finalBoss);
  ASSERT_TRUE(level.Fight());
  game::Run().score = 1200;
  game::Run().vitalityCount = 7;
  game::Run().lifeCount = 3;
  game::Run().projectileNo = game::Weapon::Fireball;
  game::Run().flags.potCollected = c.pot;
  level.Beat();
  // The frame the boss sees itself beaten.
  const game::GameData saved = game::SaveData::LoadGame().value_or(game::GameData{});
  EXPECT_EQ(saved.stageNo, 2);
  EXPECT_EQ(saved.levelNo, 1);
  EXPECT_EQ(saved.checkPoint, 0);
  EXPECT_EQ(saved.potCollected, 0);
  EXPECT_EQ(saved.lifeCount, 3);
  EXPECT_EQ(saved.projectileNo, 2);
  // The first bonus is already in the running score, so it is taken off again to get the score
  // before the defeat.
  const int scoreBefore = game::Run().score - 5000;
  // The vitality part goes into the record only: seven units at 150 add 1050 and at 300 add 2100,
  // while the running score, checked below, has grown by just 5000.
  EXPECT_EQ(saved.score, scoreBefore + 5000 + 7 * c.perUnit) << "one bonus and the vitality";
  EXPECT_EQ(eng::Prefs().GetInt("vitalityCount"), 7);
  level.Seconds(1 - kFrame);
  EXPECT_EQ(game::Run().score, scoreBefore + 5000);
  level.Frame();
  EXPECT_EQ(game::Run().score, scoreBefore + 10000) << "the second bonus at +1 s";
  EXPECT_EQ(level.Count("Value5000"), 1);
  EXPECT_EQ(game::SaveData::LoadGame()->score, saved.score) << "not saved";
  level.Seconds(0.3f);
  const Vec2 leaving = level.body().position();
  level.Seconds(0.2f);
  EXPECT_TRUE(level.platform->enabled()) << "the platform moves at +1.5 s";
  EXPECT_GT(level.body().position().x, leaving.x) << "flies off up and to the right";
  EXPECT_GT(level.body().position().y, leaving.y);
  // The waits so far add up to 1.5 s. This one stops two frames short of +2 s, and the two frames
  // further down cross it.
  level.Seconds(0.5f - 2 * kFrame);
  EXPECT_FALSE(game::Run().levelCleared);
  EXPECT_EQ(level.Count("BossThemeManager"), 1);
  level.Frames(2);
  EXPECT_TRUE(game::Run().levelCleared) << "cleared at +2 s";
  EXPECT_EQ(level.Count("BossThemeManager"), 0) << "the boss music is over";
  level.Seconds(7 - 2 * kFrame);
  EXPECT_TRUE(level.loads.empty()) << "nothing loads before +9 s";
  level.Frames(2);
  ASSERT_EQ(level.loads.size(), 1u) << "one scene at +9 s";
  EXPECT_EQ(level.loads[0], c.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemiesBossDefeat,
                         ::testing::Values(DefeatCase{"StageBoss", false, false, 150, "EndScene"},
                                           DefeatCase{"StageBossWithThePot", true, false, 300,
                                                      "EndScene"},
                                           DefeatCase{"FinalBoss", false, true, 150, "Outro"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Builds the boss without save holder, platform and music, and runs the whole ending of 9.1 s. The
// score goes from 100 to 10100 through the two bonuses alone, so the rest of the sequence doesn't
// depend on the pieces left out.
TEST(EnemiesBoss, AMissingPieceSkipsOnlyItsOwnStepWithOneLogLine) {
  // Capturing starts before the level is built, because a piece can already be reported as missing
  // while the boss is being set up.
  testing::internal::CaptureStderr();
  BossLevel level(2.5f, Pieces{false, false, false});
  ASSERT_TRUE(level.boss);
  ASSERT_TRUE(level.Fight());
  game::Run().score = 100;
  level.Beat();
  level.Seconds(2.1f);
  EXPECT_FALSE(game::SaveData::LoadGame().has_value()) << "nothing to save from";
  level.Seconds(7);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(game::Run().score, 10100) << "both bonuses still come";
  EXPECT_TRUE(game::Run().levelCleared);
  ASSERT_EQ(level.loads.size(), 1u);
  EXPECT_EQ(level.loads[0], "EndScene");
  // Counts each message over the whole run. Exactly one is expected, so a step that logged again
  // on every frame would fail just like a silent one.
  for (const char* piece :
       {"SaveManager on \"Canvas\"", "platform is not set", "BossThemeManager"}) {
    std::size_t count = 0;
    for (std::size_t at = log.find(piece); at != std::string::npos; at = log.find(piece, at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << piece << " in:\n" << log;
  }
}

// The boss music: the switch at the arena's mouth.
struct MusicLevel : EnemyLevel {
  // The switch stays at its default place and the player waits at x = 5, to the side of it. The
  // vitality drain and the player lock are turned on so that the switch has something to turn off.
  MusicLevel() {
    Ground(-20, 40);
    stage = world().CreateObject("SoundManager");
    for (const char* name : {"VitalityMeter", "LifeIcon", "Score"})
      world().CreateObject(name);
    auto* o = world().CreateObject("BossThemeManager");
    source = o->Add<eng::AudioSource>();
    theme = o->Add<game::BossThemeManager>();
    player = StandIn({5, 0.2f});
    game::Run().decreaseVitality = true;
    game::Run().flags.lockPlayer = true;
    Frames(2);
  }
  // Jumps the player to x = 0 at the given height for two frames and back to the side, which makes
  // one complete pass above the switch.
  void Above(float height) {
    player->setPosition({0, height});
    Frames(2);
    player->setPosition({5, 0.2f});
    Frames(2);
  }
  // Goes through the object list itself and returns false when nothing has that name, so a piece
  // that was destroyed instead of switched off fails the check.
  bool Hidden(const char* name) {
    for (auto& o : world().objects())
      if (o->name() == name) return !o->activeSelf();
    return false;
  }
  eng::GameObject* stage = nullptr;
  eng::GameObject* player = nullptr;
  eng::AudioSource* source = nullptr;
  game::BossThemeManager* theme = nullptr;
};

// A pass at 10.5 must do nothing and one at 3 must switch, so the two lie on either side of the
// height limit of 10.
TEST(EnemiesBossMusic, SwitchesOnceWhenThePlayerPassesAboveWithinTen) {
  MusicLevel level;
  using M = game::BossThemeManager::Music;
  EXPECT_FALSE(level.source->enabled()) << "no boss theme at the start";
  level.Above(10.5f);
  EXPECT_EQ(level.theme->music(), M::Stage) << "higher than 10 above it";
  EXPECT_TRUE(level.stage->activeSelf());
  level.Above(3);
  EXPECT_EQ(level.theme->music(), M::Boss);
  EXPECT_FALSE(level.stage->activeSelf()) << "the stage music stops";
  EXPECT_FALSE(game::Run().decreaseVitality) << "the meter stops draining";
  EXPECT_FALSE(game::Run().flags.lockPlayer) << "a clinging eggplant lets go";
  for (const char* name : {"VitalityMeter", "LifeIcon", "Score"})
    EXPECT_TRUE(level.Hidden(name)) << name;
  // A second pass changes nothing, even after something turned a piece back on.
  game::Run().decreaseVitality = true;
  level.Above(3);
  EXPECT_TRUE(game::Run().decreaseVitality);
  EXPECT_EQ(level.theme->music(), M::Boss);
}

TEST(EnemiesBossMusic, ThePlayersDeathSilencesTheThemeAndTheStageMusicStaysOff) {
  MusicLevel level;
  level.Above(1);
  ASSERT_TRUE(level.source->enabled());
  game::Run().isDead = true;
  level.Frame();
  EXPECT_FALSE(level.source->enabled()) << "silent at once";
  // Turning the source on by hand shows that silence is enforced in later frames as well, not just
  // at the moment of death.
  level.source->setEnabled(true);
  level.Frame();
  EXPECT_FALSE(level.source->enabled()) << "kept off while the player is dead";
  EXPECT_FALSE(level.stage->activeSelf());
  EXPECT_EQ(level.theme->music(), game::BossThemeManager::Music::Silent);
}

TEST(EnemiesBossMusic, MissingHudPiecesAndMusicAreSkippedWithALogLine) {
  EnemyLevel level;
  level.Ground(-20, 40);
  auto* o = level.world().CreateObject("BossThemeManager");
  auto* source = o->Add<eng::AudioSource>();
  // Capturing begins before the component is added, so messages from its setup are caught as well
  // as those from the switch itself.
  testing::internal::CaptureStderr();
  o->Add<game::BossThemeManager>();
  auto* player = level.StandIn({0, 1});
  game::Run().decreaseVitality = true;
  level.Frames(3);
  player->setPosition({5, 1});
  level.Frames(3);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(source->enabled()) << "the theme still starts";
  EXPECT_FALSE(game::Run().decreaseVitality);
  for (const char* piece :
       {"soundManager is not set", "\"VitalityMeter\"", "\"LifeIcon\"", "\"Score\""})
    EXPECT_NE(log.find(piece), std::string::npos) << piece << " in:\n" << log;
}

}  // namespace

namespace {

TEST(EnemiesBoss, SixBossesEachHarderThanTheOneBefore) {
  // Declared before the level, so it is in place when the first boss is spawned and is destroyed
  // only after the level.
  test_support::ExpectedLog noCanvas({"no SaveManager on \"Canvas\""});
  EnemyLevel level;
  // Starting limits that the first boss passes with any sensible values. From then on each boss is
  // compared with the one before it, and equal values fail as well.
  float moveDelay = 1e9f, throwDelay = 1e9f;
  int life = 0;
  for (int n = 1; n <= 6; ++n) {
    const std::string name = "enemies/Boss" + std::to_string(n);
    auto* o = level.Spawn(name.c_str(), {float(n) * 3, 0.3f});
    ASSERT_TRUE(o);
    const auto* boss = o->Get<game::Boss>();
    ASSERT_TRUE(boss && o->childCount() == 2) << name << ": a head and a throw point";
    const auto* head = o->GetChild(0)->Get<game::BossHead>();
    ASSERT_TRUE(head) << name;
    // The body and the head carry their own contact rules: neither breaks on touch, a weapon
    // bounces off the body and scores on the head.
    const game::ContactRules body = game::ContactRulesOf(*o);
    EXPECT_FALSE(body.breaksOnTouch) << name;
    EXPECT_EQ(body.projectileHit, game::ProjectileHit::Bounces) << name;
    EXPECT_EQ(body.deathTrigger, "death") << name;
    const game::ContactRules headRules = game::ContactRulesOf(*o->GetChild(0));
    EXPECT_FALSE(headRules.breaksOnTouch) << name;
    EXPECT_EQ(headRules.projectileHit, game::ProjectileHit::Kills) << name;
    EXPECT_LT(boss->moveDelay, moveDelay) << name << " walks faster";
    EXPECT_LT(boss->throwDelay, throwDelay) << name << " throws sooner";
    EXPECT_GT(head->life, life) << name << " takes more hits";
    EXPECT_EQ(boss->isFinalBoss, n == 6) << name;
    for (const eng::Sprite* s :
         {boss->walk_0, boss->walk_1, boss->throw_0, boss->throw_1, head->idle, head->damaged})
      EXPECT_TRUE(s) << name << ": every frame of its look is set";
    moveDelay = boss->moveDelay;
    throwDelay = boss->throwDelay;
    life = head->life;
    // Its flame is its own, and burns as a flame.
    auto* flame = level.world().Instantiate(boss->projectile, {0, 2});
    ASSERT_TRUE(flame) << name;
    EXPECT_TRUE(flame->Get<game::BossProjectile>()) << name;
    const game::ContactRules burns = game::ContactRulesOf(*flame);
    EXPECT_EQ(burns.deathTrigger, "redDeath") << name;
    EXPECT_EQ(burns.touchPoints, 200) << name;
    EXPECT_EQ(burns.projectileHit, game::ProjectileHit::PassesThrough) << name;
  }
}

}  // namespace
