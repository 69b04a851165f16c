// How a tackle and a death look, from the outside: a player in a small level, read back through
// the frame trace's animator group and the hero's sprite. A tackle shows the recoil pose and about
// a second of blinking; a death opens on lit flash frames, then holds its own pose.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/FrameTrace.h"
#include "game/core/RunState.h"
#include "test_vitality_level.h"

namespace {

using game::PlayerController;
using nlohmann::json;
using vitality_test::Level;

json Animator(Level& level) {
  json line;
  game::TraceAnimator(level.world(), line);
  return line["animator"];
}

float Alpha(Level& level) {
  return level.playerObject().Get<eng::SpriteRenderer>()->color.a;
}

struct Look {
  std::string state, frame;
  bool flash, blinking, drawn;
  float alpha;
};

// Frame by frame from the contact's frame on.
std::vector<Look> Record(Level& level, int frames) {
  std::vector<Look> looks;
  for (int i = 0; i < frames; ++i) {
    level.Frame();
    const json a = Animator(level);
    looks.push_back({a["state"], a["frame"], a["flash"], a["blinking"], a["drawn"], Alpha(level)});
  }
  return looks;
}

TEST(PlayerHurtLook, ATackleRecoilsAndBlinksForASecondWithoutChangingTheRun) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frames(2);
  game::Run().lifeCount = 3;
  const eng::Vec2 at = level.playerObject().position();
  ASSERT_TRUE(level.Spawn("items/Rock", {at.x + 0.05f, at.y}));
  const std::vector<Look> looks = Record(level, 90);

  ASSERT_TRUE(level.player->isTackled() || looks[0].state == "Tackled");
  EXPECT_EQ(looks[0].state, "Tackled") << "the recoil pose shows at once";
  EXPECT_EQ(looks[0].frame, "hero/tackled");
  EXPECT_TRUE(looks[0].drawn) << "the blink opens on the recoil, drawn";

  int blinking = 0, hiddenFrames = 0, hiddenRuns = 0;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const Look& l = looks[i];
    EXPECT_FALSE(l.flash) << "no death flash in a tackle, frame " << i;
    EXPECT_EQ(l.alpha, l.drawn ? 1.0f : 0.0f) << "the sprite follows the trace, frame " << i;
    if (!l.drawn) {
      EXPECT_TRUE(l.blinking) << "hidden only while blinking, frame " << i;
      ++hiddenFrames;
      if (i == 0 || looks[i - 1].drawn) ++hiddenRuns;
    }
    if (l.blinking) {
      EXPECT_EQ(blinking, int(i)) << "one unbroken blink from the hit";
      ++blinking;
    }
  }
  // 1 s at 60 frames a second, hidden in the second half of each 0.1 s cycle.
  EXPECT_EQ(blinking, 59);
  EXPECT_EQ(hiddenRuns, 10);
  EXPECT_EQ(hiddenFrames, 30);
  EXPECT_TRUE(looks.back().drawn);
  EXPECT_EQ(looks.back().alpha, 1.0f);
  EXPECT_EQ(looks.back().state, "Idle") << "the knock-back has landed long before";
  // The blink outlasts the knock-back: after landing the hero still blinks.
  int landed = 0;
  while (landed < int(looks.size()) && looks[landed].state == "Tackled")
    ++landed;
  EXPECT_LT(landed, 40);
  EXPECT_TRUE(looks[landed].blinking);
  EXPECT_FALSE(game::Run().isDead);
  EXPECT_EQ(game::Run().lifeCount, 3);
}

struct DeathCase {
  const char* name;
  const char* templ;  // spawned over the player
  const char* state;
  const char* flashFrame;
  const char* pose;
};

class PlayerDeathLook : public ::testing::TestWithParam<DeathCase> {};

TEST_P(PlayerDeathLook, FlashesThenHoldsItsOwnPose) {
  const DeathCase& c = GetParam();
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frames(2);
  game::Run().lifeCount = 3;
  const eng::Vec2 at = level.playerObject().position();
  ASSERT_TRUE(level.Spawn(c.templ, {at.x + 0.05f, at.y}));
  const std::vector<Look> looks = Record(level, 40);
  ASSERT_TRUE(game::Run().isDead);

  const std::string flash = std::string("hero/") + c.flashFrame;
  const std::string pose = std::string("hero/") + c.pose;
  // Flash, pose, flash, pose at 12 frames a second (5 frames each at 60), then the pose held.
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const Look& l = looks[i];
    EXPECT_EQ(l.state, c.state) << "frame " << i;
    const bool lit = i < 5 || (i >= 10 && i < 15);
    EXPECT_EQ(l.frame, lit ? flash : pose) << "frame " << i;
    EXPECT_EQ(l.flash, lit) << "frame " << i;
    EXPECT_FALSE(l.blinking) << "a death never blinks, frame " << i;
    EXPECT_TRUE(l.drawn);
    EXPECT_EQ(l.alpha, 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlayerDeathLook,
    ::testing::Values(DeathCase{"enemy", "items/Enemy", "Death", "death_flash", "death"},
                      DeathCase{"flame", "items/RedFlame", "RedDeath", "death_flash", "reddeath"},
                      DeathCase{"icicle", "world/Icicle", "BlueDeath", "bluedeath_flash",
                                "bluedeath"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PlayerHurtLook, ADeathInTheMiddleOfABlinkShowsWhole) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frames(2);
  const eng::Vec2 at = level.playerObject().position();
  ASSERT_TRUE(level.Spawn("items/Rock", {at.x + 0.05f, at.y}));
  // Into a hidden half of the blink, then a deadly touch.
  std::vector<Look> looks = Record(level, 4);
  ASSERT_FALSE(looks.back().drawn);
  ASSERT_EQ(Alpha(level), 0.0f);
  const eng::Vec2 now = level.playerObject().position();
  ASSERT_TRUE(level.Spawn("items/Enemy", {now.x, now.y}));
  for (int i = 0; i < 3 && !game::Run().isDead; ++i)
    level.Frame();
  ASSERT_TRUE(game::Run().isDead);
  const json a = Animator(level);
  EXPECT_EQ(a["state"], "Death") << "the death shows in its own frame";
  EXPECT_FALSE(a["blinking"]);
  EXPECT_TRUE(a["drawn"]);
  EXPECT_EQ(Alpha(level), 1.0f) << "the hidden half of the blink ends with the death";
}

TEST(PlayerHurtLook, ASkateHopOverAnEnemyDoesNotBlink) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frames(2);
  game::Run().skating = true;
  const eng::Vec2 at = level.playerObject().position();
  ASSERT_TRUE(level.Spawn("items/Enemy", {at.x + 0.05f, at.y}));
  for (const Look& l : Record(level, 30)) {
    EXPECT_FALSE(l.blinking);
    EXPECT_TRUE(l.drawn);
  }
  EXPECT_FALSE(game::Run().isDead);
}

// While the fairy guards the hero its own outline glows gold and breathes; the trace shows the
// ring's opacity, the renderer draws the frame's halo with it, and it goes out with the guard.
TEST(PlayerHurtLook, TheFairysGuardLightsTheHerosOutline) {
  Level level;
  level.Ground(-5, 20);
  level.Player({0, 0});
  level.Frames(2);
  auto* renderer = level.playerObject().Get<eng::SpriteRenderer>();
  ASSERT_TRUE(renderer);
  EXPECT_EQ(Animator(level)["protectionGlow"], 0.0f);
  EXPECT_EQ(renderer->halo.a, 0.0f) << "unguarded, no ring";

  game::Run().flags.protectPlayer = true;
  float low = 1, high = 0;
  for (int i = 0; i < 60; ++i) {
    level.Frame();
    const float glow = Animator(level)["protectionGlow"];
    EXPECT_EQ(renderer->halo.a, glow) << "the picture follows the trace, frame " << i;
    ASSERT_TRUE(renderer->sprite && renderer->sprite->halo) << "every hero frame has its ring";
    EXPECT_EQ(renderer->sprite->halo->name, renderer->sprite->name + "_halo");
    low = std::min(low, glow), high = std::max(high, glow);
  }
  EXPECT_GE(low, 0.69f) << "always plainly lit";
  EXPECT_GT(high - low, 0.25f) << "it pulses";

  game::Run().flags.protectPlayer = false;
  level.Frame();
  EXPECT_EQ(Animator(level)["protectionGlow"], 0.0f);
  EXPECT_EQ(renderer->halo.a, 0.0f);
}

}  // namespace
