// Power-ups and collectibles from the outside: the fairy's protection and the music it mutes,
// the flower and the key, rings up to an extra life, the pot and the pots hidden in obstacles
// and carried by jumping creatures.
#include <string>

#include "engine/audio/AudioSource.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/world/Egg.h"
#include "game/world/Fairy.h"
#include "game/world/Flower.h"
#include "game/world/HiddenPot.h"
#include "game/world/Key.h"
#include "game/world/Pot.h"
#include "game/world/Ring.h"
#include "support/expected_log.h"
#include "test_vitality_level.h"

namespace {

using eng::Vec2;
using game::GameData;
using game::PlayerController;
using game::SaveData;
using vitality_test::Level;

// The level's save holder on "Canvas", as the level scenes have it.
game::SaveManager* Canvas(Level& level, const GameData& saved = {1, 1, 2, 0, 0, 0, 0, 0}) {
  // The record is written before the holder is added, so it is already in place when the holder
  // first looks for it.
  EXPECT_TRUE(SaveData::SaveGame(saved));
  auto* o = level.world().CreateObject("Canvas");
  return o->Add<game::SaveManager>();
}

// A player on flat ground, its first frame run.
void Ready(Level& level) {
  level.Ground(-5, 20);
  level.Player({0, 0});
  // The player's first frame loads the weapon, so it runs here; run state that a test sets
  // afterwards is then not overwritten by it.
  level.Frame();
}

TEST(WorldFairy, ProtectsForTenSecondsAndGivesTheMusicBack) {
  Level level;
  Ready(level);
  auto* music = level.world().CreateObject("SoundManager");
  auto* intro = music->Add<eng::AudioSource>();
  auto* theme = music->Add<eng::AudioSource>();
  // The second source is off from the start, so at the end only the first one is expected back on.
  theme->setEnabled(false);
  auto* fairy = level.Spawn("world/Fairy", {1.5f, 1});
  auto ref = eng::MakeRef(fairy);
  level.Frame();
  EXPECT_TRUE(game::Run().flags.protectPlayer);
  EXPECT_EQ(fairy->parent(), &level.playerObject());
  EXPECT_FALSE(intro->enabled()) << "the level music makes way";
  EXPECT_FALSE(theme->enabled());
  EXPECT_TRUE(fairy->Get<eng::AudioSource>()->enabled()) << "its own tune plays";
  // The fairy appears away from the player and is parented at once; two seconds give it time to
  // close in on its resting offset.
  level.Seconds(2);
  EXPECT_NEAR(fairy->localPosition().x, -0.2f, 1e-4) << "just behind the player";
  EXPECT_NEAR(fairy->localPosition().y, 0.2f, 1e-4);
  level.Seconds(6.6f);  // 8.6 s
  EXPECT_EQ(fairy->parent(), nullptr) << "flying off after 8.5 s";
  EXPECT_TRUE(game::Run().flags.protectPlayer) << "still protecting while it leaves";
  level.Seconds(1.5f);  // 10.1 s
  EXPECT_FALSE(game::Run().flags.protectPlayer);
  EXPECT_TRUE(intro->enabled()) << "the first music source is back";
  EXPECT_FALSE(fairy->Get<eng::AudioSource>()->enabled());
  ASSERT_TRUE(ref);
  // 10.1 + 3.6 = 13.7 s, just past the 13.5 s at which it goes (8.5 s of company and 5 s of
  // flight). The object has to outlive its protection, which is why the reference is checked
  // before this wait.
  level.Seconds(3.6f);
  EXPECT_FALSE(ref) << "gone 5 s after it flew off";
}

TEST(WorldFairy, SilencesTheLevelMusicOnItsChildrenAndBringsTheIntroBack) {
  Level level;
  Ready(level);
  // Here the two sources sit on child objects, where the test above has them on the object itself,
  // so the muting has to reach both layouts.
  auto* music = level.Spawn("flow/SoundManager", {0, 0});
  auto* intro = music->FindChild("Intro")->Get<eng::AudioSource>();
  auto* theme = music->FindChild("Theme")->Get<eng::AudioSource>();
  level.Frames(2);
  // Without this the checks after the fairy comes would also pass for music that had never
  // started.
  ASSERT_TRUE(intro->isPlaying());
  level.Spawn("world/Fairy", {1.5f, 1});
  level.Frame();
  EXPECT_FALSE(intro->isPlaying()) << "the intro makes way for the fairy's tune";
  EXPECT_FALSE(theme->isPlaying());
  // With the one frame above this ends just after the ten seconds, while the restarted intro is
  // still near its beginning and the theme has no reason to play yet.
  level.Seconds(10.05f);
  ASSERT_FALSE(game::Run().flags.protectPlayer);
  EXPECT_TRUE(intro->enabled()) << "the intro comes back when protection ends";
  EXPECT_TRUE(intro->isPlaying());
  EXPECT_FALSE(theme->isPlaying()) << "and the theme waits for it again";
}

TEST(WorldFairy, TwoFairiesInARowTheFirstEndsTheProtection) {
  Level level;
  Ready(level);
  level.Spawn("world/Fairy", {1, 1});
  level.Seconds(5);
  auto* second = level.Spawn("world/Fairy", {1, 1});
  // Now 10.1 s after the first fairy but only 5.1 s after the second, short of the 8.5 s at which
  // that one would fly off. Protection is a single flag, and the first fairy's end clears it for
  // both.
  level.Seconds(5.1f);
  EXPECT_FALSE(game::Run().flags.protectPlayer) << "10 s after the first fairy";
  EXPECT_EQ(second->parent(), &level.playerObject()) << "the second one is still with the player";
  // A protected player is not hurt by an obstacle; now the rock tackles.
  level.Spawn("items/Rock", level.playerObject().position() + Vec2{0, 0.1f});
  level.Frames(3);
  // The bound is 9, not an exact count, so any further loss during the ten seconds passes too.
  EXPECT_TRUE(game::Run().vitalityCount <= 11 - 2) << "tackled once the protection ended";
}

TEST(WorldFlowerAndKey, SetTheirFlagsAndGo) {
  Level level;
  Ready(level);
  // Both flags are raised before the spawns so that the clearing done by a starting flower and key
  // can be seen.
  game::Run().flags.doublePoints = true;
  game::Run().flags.enableBonusStage = true;
  auto flower = eng::MakeRef(level.Spawn("world/Flower", {3, 0.2f}));
  auto key = eng::MakeRef(level.Spawn("world/Key", {4, 0.2f}));
  level.Frame();
  EXPECT_FALSE(game::Run().flags.doublePoints) << "a flower that starts clears a doubling";
  EXPECT_FALSE(game::Run().flags.enableBonusStage) << "so does a key";
  level.playerObject().setPosition({3, 0.2f});
  level.Frames(3);
  EXPECT_TRUE(game::Run().flags.doublePoints);
  // The flower is only hidden at this point: its object stays for a while after the touch, and the
  // reference must still hold here. It is gone by the check a second later.
  EXPECT_FALSE(flower->Get<eng::SpriteRenderer>()->enabled());
  level.playerObject().setPosition({4, 0.2f});
  level.Frames(3);
  EXPECT_TRUE(game::Run().flags.enableBonusStage);
  level.Seconds(1);
  EXPECT_FALSE(flower);
  EXPECT_FALSE(key);
}

TEST(WorldRing, CountsScoresItsLabelAndAFourthBecomesALife) {
  Level level;
  Ready(level);
  Canvas(level, {1, 1, 2, 0, 0, 0, 2, 0});
  level.Frame();
  // Score, lives and doubling are set after the frame, so nothing loaded during it can replace the
  // values the sums below start from.
  game::Run().score = 0;
  game::Run().lifeCount = 2;
  game::Run().flags.doublePoints = true;  // rings are never doubled
  for (int i = 1; i <= 3; ++i) {
    // Spawned on top of the player, so the touch comes without any walking. The three passes give
    // counts 1, 2, 3 and scores 500, 1000, 1500; a doubled first ring would already show 1000.
    auto* ring = level.Spawn("world/Ring", level.playerObject().position());
    auto ref = eng::MakeRef(ring);
    level.Frames(3);
    EXPECT_EQ(game::Run().flags.ringCount, i);
    EXPECT_EQ(game::Run().score, 500 * i) << "its label says 500";
    ASSERT_TRUE(ref);
    EXPECT_EQ(ring->Get<eng::SpriteRenderer>()->sprite->name, "500");
    level.Seconds(0.5f);
    EXPECT_FALSE(ref);
  }
  // The fourth ring egg gives a life instead, which starts the count again and is saved.
  game::Run().projectileNo = game::Weapon::Fireball;
  // With the fireball held, an egg flagged for a ring releases one while fewer than three are
  // counted; the three just collected turn it into an extra life.
  auto* egg = level.Spawn("world/Egg", {2, 0});
  egg->Get<game::Egg>()->contents.theRing = true;
  // Longer than the first fifth of a second, during which a fresh egg's box is off.
  level.Seconds(0.3f);
  // The first shot cracks the egg and is used up, so each pass makes a new one; the second breaks
  // it.
  for (int shot = 0; shot < 2; ++shot) {
    auto* o = level.world().CreateObject("Shot");
    o->setTag("Projectile");
    o->setPosition({2, 0.12f});
    o->Add<eng::Rigidbody>()->setType(eng::BodyType::Kinematic);
    o->Add<eng::CircleCollider>()->setTrigger(true);
    level.Frames(3);
  }
  auto* life = level.world().FindByName("ExtraLife");
  ASSERT_TRUE(life) << "an extra life in place of a fourth ring";
  level.playerObject().setPosition(life->position());
  level.Frames(3);
  EXPECT_EQ(game::Run().lifeCount, 3);
  EXPECT_EQ(game::Run().flags.ringCount, 0);
  // The reset comes before the load so that the count checked is the one written to the save, not
  // one still held in memory.
  SaveData::ResetForTests();
  EXPECT_EQ(SaveData::LoadGame()->ringCount, 0) << "written at once";
}

TEST(WorldPot, AThousandPointsSavedAtOnceAndTheLabelRises) {
  Level level;
  Ready(level);
  Canvas(level, {1, 2, 2, 700, 0, 0, 0, 0});
  level.Frame();
  // 700 + 1000 = 1700; if the doubling set below applied to pots, the result would be 2700.
  game::Run().score = 700;
  game::Run().flags.doublePoints = true;
  auto* pot = level.Spawn("world/Pot", {2, 0});
  auto ref = eng::MakeRef(pot);
  level.Frame();
  EXPECT_FALSE(game::Run().flags.potCollected);
  level.playerObject().setPosition({2, 0.2f});
  level.Frames(2);
  EXPECT_TRUE(game::Run().flags.potCollected);
  EXPECT_EQ(game::Run().score, 1700) << "exactly 1000, whatever the flower";
  SaveData::ResetForTests();
  EXPECT_EQ(SaveData::LoadGame()->potCollected, 1);
  ASSERT_TRUE(ref);
  // The taken pot's own object becomes the label, so the reference has to stay valid until the
  // label has finished rising.
  EXPECT_EQ(pot->Get<eng::SpriteRenderer>()->sprite->name, "1000");
  const float y = pot->position().y;
  level.Seconds(0.3f);
  // 0.3 units in 0.3 s, one unit a second; the tolerance covers a step or two.
  EXPECT_NEAR(pot->position().y - y, 0.3f, 0.03f) << "the label rises";
  level.Seconds(0.25f);
  EXPECT_FALSE(ref);
  // Checked again once the label is gone, so a second payment for the same touch would show.
  EXPECT_EQ(game::Run().score, 1700);
}

TEST(WorldPot, APotTakenBeforeARestartIsGoneAndStillCounts) {
  Level level;
  Canvas(level, {1, 2, 2, 700, 0, 1, 0, 0});
  // Cleared after the save holder is added, so a true flag after the frame can only have been set
  // from the saved record. There is no player in this level: the pot goes without being touched.
  game::Run().flags.potCollected = false;
  auto pot = eng::MakeRef(level.Spawn("world/Pot", {2, 0}));
  level.Frame();
  EXPECT_TRUE(game::Run().flags.potCollected);
  EXPECT_FALSE(pot);
}

TEST(WorldHiddenPot, AnObstacleRevealsItsPotWhenThePlayerRunsIntoIt) {
  // The rock wakes inside Spawn, before its pot can be assigned, and logs this line; the
  // expectation must therefore exist before the spawn.
  test_support::ExpectedLog expectedLog({"HiddenPot.pot is not set"});
  Level level;
  Ready(level);
  // Placed 0.3 to the right of the rock and 0.02 higher, so the checks at the end can tell that
  // the pot takes its x from the obstacle but keeps its own y.
  auto* pot = level.Spawn("world/Pot", {2.3f, 0.1f});
  auto* rock = level.Spawn("world/PotRock", {2, 0.08f});
  rock->Get<game::HiddenPot>()->pot.object = eng::MakeRef(pot);
  rock->Get<game::HiddenPot>()->Awake();  // as the level loader wakes it, with its pot set
  auto rockRef = eng::MakeRef(rock);
  level.Frame();
  EXPECT_FALSE(pot->activeSelf()) << "hidden";
  level.Hold(eng::Key::Right);
  // At most three seconds of walking. The loop stops on the frame the rock goes, so the tackle is
  // checked while it is still under way.
  for (int i = 0; i < 180 && rockRef; ++i)
    level.Frame();
  level.Release(eng::Key::Right);
  EXPECT_FALSE(rockRef) << "the obstacle breaks";
  EXPECT_TRUE(level.playerObject().Get<game::PlayerController>()->isTackled());
  EXPECT_TRUE(pot->activeSelf()) << "and shows its pot";
  EXPECT_NEAR(pot->position().x, 2, 1e-4) << "where the obstacle stood";
  EXPECT_NEAR(pot->position().y, 0.1f, 1e-4) << "at its own height";
  EXPECT_EQ(level.Count("Break"), 1) << "one break effect";
}

TEST(WorldHiddenPot, ACreatureDropsItsPotOnItsFifthLanding) {
  test_support::ExpectedLog expectedLog({"HiddenPot.pot is not set"});
  Level level;
  level.Ground(-5, 20);
  // A creature that hops: a dynamic box dropped onto the ground over and over.
  auto* frog = level.world().CreateObject("Frog");
  frog->setLayer(level.Layer("Enemy"));
  frog->setPosition({2, 0.5f});
  frog->Add<eng::Rigidbody>();
  frog->Add<eng::BoxCollider>()->setSize({0.2f, 0.2f});
  auto* hidden = frog->Add<game::HiddenPot>();
  hidden->frog = true;
  // The pot is given as a template here, not as an object already in the level, so no pot exists
  // until the creature drops it; the count of 0 on each pass relies on that.
  hidden->pot.templ = {"world/Pot"};
  auto frogRef = eng::MakeRef(frog);
  for (int landing = 1; landing <= 5; ++landing) {
    ASSERT_TRUE(frogRef) << "landing " << landing;
    EXPECT_EQ(level.Count("Pot"), 0) << "landing " << landing;
    // Each pass lifts the creature clear of the ground and stops it, so the half second that
    // follows holds one fresh fall and one landing.
    frog->setPosition({2, 0.5f});
    frog->Get<eng::Rigidbody>()->setVelocity({0, 0});
    level.Seconds(0.5f);
    // The fifth landing destroys the creature and its component with it, so the counter may be
    // read only after the first four.
    if (landing < 5) {
      EXPECT_EQ(hidden->jumpCount, landing);
    }
  }
  EXPECT_FALSE(frogRef) << "the creature goes with its fifth landing";
  auto* pot = level.world().FindByName("Pot");
  ASSERT_TRUE(pot);
  EXPECT_NEAR(pot->position().x, 2, 1e-3);
  // The 0.2 box rests with its centre at 0.1, and the pot appears 0.5 above that, at 0.6.
  EXPECT_NEAR(pot->position().y, 0.1f + 0.5f, 0.02f) << "half a unit above where it landed";
}

TEST(WorldHiddenPot, GoneWhenTheLevelsPotIsTakenAlready) {
  test_support::ExpectedLog expectedLog({"HiddenPot.pot is not set"});
  Level level;
  // Set before the rock is spawned; with no player in the level, the flag alone has to remove it
  // within its first frame.
  game::Run().flags.potCollected = true;
  auto rock = eng::MakeRef(level.Spawn("world/PotRock", {2, 0.08f}));
  level.Frame();
  EXPECT_FALSE(rock);
}

}  // namespace
