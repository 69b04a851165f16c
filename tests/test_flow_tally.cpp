// The level-end tally, from the outside: what its labels show over time, the lives it grants,
// what it saves and when it hands over to the intro.
#include <algorithm>
#include <climits>
#include <string>

#include "engine/platform/NumberText.h"
#include "engine/platform/Preferences.h"
#include "game/core/RunState.h"
#include "test_flow_fixture.h"

namespace {

using flow_test::GameData;
using FlowTally = flow_test::Game;

// Plays the level-end scene frame by frame from a chosen saved score, life count, vitality and pot
// flag, and records what its labels showed and how long it lasted. Run writes the save, the
// preference and the flag before it starts the scene, steps until another scene takes over and
// returns the record, which the tests compare with worked-out scores and times. The saved score
// already includes the bonuses, so the total is expected to begin below it and end on it.
struct TallyRun {
  std::string firstTotal;
  int maxRoundBonus = 0;
  int maxPotBonus = 0;
  std::string lastTotal;
  double secondsToIntro = -1;
  int introLoads = 0;
};

class FlowTallyPlay : public flow_test::Game {
 protected:
  TallyRun Run(int savedScore, int lives, int vitality, bool pot) {
    Save({1, 2, lives, savedScore, 0, 0, 0, 0});
    eng::Prefs().SetInt("vitalityCount", vitality);
    game::Run().flags.potCollected = pot;
    Start("EndScene");
    TallyRun run;
    // The cap is 900 frames, 15 s, well past the longest run expected here (about 8.1 s with the
    // pot); a tally that never ends leaves secondsToIntro at -1.
    for (int frame = 1; frame <= 15 * 60; ++frame) {
      runtime.Step();
      // The labels belong to EndScene, so the loop must leave before it reads them from the scene
      // that follows.
      if (Scene() != "EndScene") {
        run.secondsToIntro = frame / 60.0;
        run.introLoads = Scene() == "SceneLoader" ? 1 : 0;
        break;
      }
      if (frame == 1) run.firstTotal = TextOf("Canvas/ScoreRow/Value");
      run.lastTotal = TextOf("Canvas/ScoreRow/Value");
      // The bonus is counted up and then back down, so its peak is what tells its size; text that
      // is no number counts as 0.
      run.maxRoundBonus =
          std::max(run.maxRoundBonus, eng::ParseInt(TextOf("Canvas/BonusRow/Value")).value_or(0));
      run.maxPotBonus =
          std::max(run.maxPotBonus, eng::ParseInt(TextOf("Canvas/PotRow/Value")).value_or(0));
    }
    return run;
  }
};

TEST_F(FlowTallyPlay, CountsTheVitalityBonusBackIntoTheSavedScore) {
  TallyRun run = Run(21050, 2, 7, false);
  EXPECT_EQ(run.firstTotal, "20000") << "starts from the score without the bonus";
  EXPECT_EQ(run.maxRoundBonus, 7 * 150);
  EXPECT_EQ(run.maxPotBonus, 0);
  EXPECT_EQ(run.lastTotal, "21050") << "ends on the saved score";
  // 2 s still, 21 steps up, 1 s, 21 steps down, 2 s; a step takes two frames (it waits one,
  // the next starts on the frame after).
  EXPECT_NEAR(run.secondsToIntro, 5.0 + 84 / 60.0, 4 / 60.0);
  EXPECT_EQ(run.introLoads, 1);
  EXPECT_EQ(SavedOnDisk(), (GameData{1, 2, 2, 21050, 0, 0, 0, 0}));
}

// Two bonuses of 1050 come off 22100 to give the 20000 at the start. The 126 frames are 63 steps
// of two frames, 21 steps more than without the pot.
TEST_F(FlowTallyPlay, WithThePotAnEqualPotBonusFollows) {
  TallyRun run = Run(22100, 1, 7, true);
  EXPECT_EQ(run.firstTotal, "20000");
  EXPECT_EQ(run.maxRoundBonus, 1050);
  EXPECT_EQ(run.maxPotBonus, 1050);
  EXPECT_EQ(run.lastTotal, "22100");
  EXPECT_NEAR(run.secondsToIntro, 6.0 + 126 / 60.0, 6 / 60.0) << "with 1 s before the pot bonus";
  EXPECT_EQ(run.introLoads, 1);
  EXPECT_EQ(SavedOnDisk().lifeCount, 1);
}

TEST_F(FlowTallyPlay, EnteringAFiftyThousandBandGivesOneLife) {
  struct Case {
    int savedScore;
    int vitality;
    int livesSaved;
  };
  const Case cases[] = {
      {50500, 7, 3},   // 49,450 → 50,500 crosses 50,000
      {53050, 7, 2},   // starts at 52,000, already in the band: nothing
      {49900, 5, 2},   // 49,150 → 49,900 stays below
      {100900, 9, 3},  // 99,550 → 100,900
  };
  for (const Case& c : cases) {
    Run(c.savedScore, 2, c.vitality, false);
    EXPECT_EQ(SavedOnDisk().lifeCount, c.livesSaved) << "saved score " << c.savedScore;
    game::SaveData::ResetForTests();
  }
}

TEST_F(FlowTallyPlay, TheFirstFrameShowsTheTallyNotThePlaceholders) {
  Save({1, 2, 4, 21050, 0, 0, 0, 0});
  eng::Prefs().SetInt("vitalityCount", 7);
  Start("EndScene");  // loaded and not yet stepped: what its first drawn frame shows
  EXPECT_EQ(TextOf("Canvas/ScoreRow/Value"), "20000");
  EXPECT_EQ(TextOf("Canvas/BonusRow/Value"), "00");
  EXPECT_EQ(TextOf("Canvas/LifeRow/Value"), "4");
}

// The crossing earns a life that INT_MAX has no room for, so the count must hold instead of
// overflowing. Run returns with the next scene already loaded, which is why the Spare label can be
// read here.
TEST_F(FlowTallyPlay, TheMostLivesStayTheMostThroughAnExtraLife) {
  TallyRun run = Run(50500, INT_MAX, 7, false);  // crosses 50,000
  EXPECT_EQ(run.lastTotal, "50500");
  EXPECT_EQ(TextOf("Canvas/Lives/Spare"), "2147483647") << "the intro after it";
  EXPECT_EQ(SavedOnDisk().lifeCount, INT_MAX);
}

TEST_F(FlowTallyPlay, NothingToCount) {
  TallyRun run = Run(0, 2, 0, false);
  EXPECT_EQ(run.firstTotal, "00");
  EXPECT_EQ(run.lastTotal, "00");
  EXPECT_NEAR(run.secondsToIntro, 5.0, 3 / 60.0) << "2 + 1 + 2 seconds";

  TallyRun withPot = Run(800, 2, 0, true);
  EXPECT_NEAR(withPot.secondsToIntro, 2.0, 2 / 60.0) << "an empty pot bonus ends it at once";
  EXPECT_EQ(withPot.lastTotal, "800");
}

}  // namespace
