// A level's flow, played headless in the stand-in level: start placement, checkpoints and the
// exit, death and restart, pause, the HUD and the music.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/data/TiledLevelLoader.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "game/core/RunState.h"
#include "game/ui/SoundButton.h"
#include "test_flow_fixture.h"

namespace {

using flow_test::GameData;
using game::PlayerController;
using FlowLevel = flow_test::Game;

// Two and a half frames at 60 a second, about 0.042 s. SecondsUntilScene counts whole frames, so a
// wait of 4 s passes with 238 to 242 of them.
constexpr float kFrameTolerance = 2.5f / 60;

class FlowLevelPlay : public flow_test::Game {
 protected:
  // The level started from the save `saved` (its first frame has run).
  void Play(const GameData& saved) {
    // The save must be written before the scene loads, because the level takes its start point,
    // score, lives and weapon from it by the end of its first frame.
    Save(saved);
    Start("1-1");
    Frames(1);
  }
  // Puts the stand-in player right over a checkpoint; it fires in the next frame.
  void StandOver(const std::string& checkpoint) {
    auto* cp = Find(checkpoint);
    // A failed ASSERT in a helper returns from the helper alone; the calling test runs on.
    ASSERT_TRUE(cp);
    Find("Player")->setPosition({cp->position().x, cp->position().y + 3});
    Frames(1);
  }
};

// A real level's camera stops at the map's end: the hero at the far wall of 3-4 sees no backdrop
// past the ground.
TEST_F(FlowLevelPlay, TheViewOfAMapStopsAtItsEnd) {
  // The loader has to be swapped before Start, since the scene is built there.
  runtime.builder().SetMapLoader(eng::BuildTiledLevel);
  runtime.assets().AddScene("3-4", std::string(TIDELARK_SOURCE_ASSETS) + "/levels/3-4.tmj");
  Save({3, 4, 2, 0, 1, 0, 0, 0});
  Start("3-4");
  Frames(1);
  eng::GameObject* target = Find("CameraTarget");
  ASSERT_TRUE(target);
  // The target stands 0.1 short of the end at 38, so a view centred on it would reach well past
  // the map. Two frames give the camera time to settle against the limit.
  target->setPosition({37.9f, target->position().y});
  Frames(2);
  const eng::Rect seen = eng::Camera::main()->view().WorldBounds();
  EXPECT_NEAR(seen.max.x, 38, 1e-3) << "the map is 38 units long";
  EXPECT_GE(seen.min.y, -1e-3f);
}

TEST_F(FlowLevelPlay, TheSavedCheckpointChoosesTheStartPoint) {
  struct Case {
    int checkPoint;
    float x, targetY;
  };
  // The level puts the player at x = -3 and the target at y = 0.5; 1 and 7 have no slot.
  for (Case c : {Case{0, -2, 0.5f}, Case{2, -1, 0.6f}, Case{3, 0, 0.7f}, Case{4, 1, 0.8f},
                 Case{1, -3, 0.5f}, Case{7, -3, 0.5f}}) {
    // Each case loads the level afresh, so no position carries over. Checkpoint 3 must give x = 0
    // and target height 0.7, while 1 and 7 leave both where the level put them. For 0 the height
    // equals the untouched one, so only x = -2 proves that its slot was used.
    Play({1, 1, 2, 0, c.checkPoint, 0, 0, 0});
    EXPECT_FLOAT_EQ(Find("Player")->position().x, c.x) << "saved checkpoint " << c.checkPoint;
    EXPECT_FLOAT_EQ(Find("CameraTarget")->position().y, c.targetY)
        << "saved checkpoint " << c.checkPoint;
  }
}

TEST_F(FlowLevelPlay, ACheckpointSavesProgressOnce) {
  Play({1, 1, 2, 1000, 0, 0, 0, 0});
  EXPECT_EQ(game::Run().score, 1000) << "the level starts with the saved score";
  EXPECT_EQ(game::Run().lifeCount, 2);
  game::Run().score = 3450;
  game::Run().projectileNo = game::Weapon::Fireball;
  game::Run().lifeCount = 3;
  game::Run().flags.ringCount = 4;
  StandOver("Checkpoint3");
  // The run's lives, score, weapon (Fireball is stored as 2) and rings go into the save with the
  // checkpoint's number 3. SavedOnDisk resets SaveData and Records before it loads.
  EXPECT_EQ(SavedOnDisk(), (GameData{1, 1, 3, 3450, 3, 0, 2, 4}));
  // A marker value: if the checkpoint fired again during the next 60 frames, it would turn up in
  // the save.
  game::Run().score = 9999;
  Seconds(1);
  EXPECT_EQ(SavedOnDisk().score, 3450) << "standing on it does not save again";
  EXPECT_FALSE(game::Run().levelCleared);
}

TEST_F(FlowLevelPlay, TheExitValuesTheVitalityAndLoadsTheTallyAfterFourSeconds) {
  struct Case {
    bool pot;
    bool eggplant;
    int expected;  // saved score for a run score of 20000 and 7 units left
  };
  // Seven units are worth 150 each, or 300 with the pot, and the eggplant adds a flat 5000. The
  // expected scores are therefore 21050, 22100 and 26050.
  for (Case c : {Case{false, false, 20000 + 7 * 150}, Case{true, false, 20000 + 7 * 300},
                 Case{false, true, 20000 + 5000 + 7 * 150}}) {
    Play({2, 3, 1, 15000, 2, 1, 1, 0});
    game::Run().flags.potCollected = c.pot;
    // A bare object with this name is enough to earn the bonus; it needs no component.
    if (c.eggplant) runtime.world().CreateObject("Eggplant");
    game::Run().score = 20000;
    game::Run().vitalityCount = 7;
    game::Run().projectileNo = game::Weapon::Hammer;
    // Checked before the exit fires, so that its absence afterwards proves it was removed.
    ASSERT_TRUE(Find("SoundManager"));
    StandOver("Exit");
    std::string what = std::string(c.pot ? "pot" : "no pot") + (c.eggplant ? ", eggplant" : "");
    EXPECT_TRUE(game::Run().levelCleared);
    // The level goes from 3 to 4 and the checkpoint back to 0, so the next level begins at its
    // start. The score comes from the run, not from the 15000 saved earlier.
    EXPECT_EQ(SavedOnDisk(), (GameData{2, 4, 1, c.expected, 0, 0, 1, 0})) << what;
    EXPECT_EQ(eng::Prefs().GetInt("vitalityCount", -1), 7);
    EXPECT_FALSE(Find("SoundManager")) << "the level music gives way to the level-clear sound";
    EXPECT_FALSE(Shown("Canvas/Jump")) << "the touch buttons hide in the frame of the clear";
    double t = SecondsUntilScene("EndScene", 6);
    EXPECT_NEAR(t, 4.0, kFrameTolerance) << what;
    // The run state is global; without this reset levelCleared would still be set when the next
    // case starts.
    game::ResetRunState();
  }
}

TEST_F(FlowLevelPlay, WithoutACanvasTheExitStillEndsTheLevelAndSavesNothing) {
  Save({1, 1, 2, 1000, 0, 0, 0, 0});
  Start("1-1");
  // Hidden between the load and the first frame, so the level already starts without it.
  Find("Canvas")->SetActive(false);  // as if the level had none
  eng::LogCapture log;
  Frames(1);
  StandOver("Exit");
  EXPECT_TRUE(game::Run().levelCleared);
  // SecondsUntilScene gives -1 when the scene never comes, so any positive result means it was
  // reached.
  EXPECT_GT(SecondsUntilScene("EndScene", 6), 0) << "the tally follows";
  EXPECT_EQ(SavedOnDisk(), (GameData{1, 1, 2, 1000, 0, 0, 0, 0})) << "nothing saved";
  int lines = 0;
  for (const auto& line : log.Lines())
    lines += line.find("Canvas") != std::string::npos;
  EXPECT_EQ(lines, 1) << "one line says why nothing was saved";
}

TEST_F(FlowLevelPlay, DeathSavesTheLivesAndRestartsAfterFourSeconds) {
  struct Case {
    int livesAfterDeath;
    const char* next;
  };
  // The count is set as it stands after the death. Zero lives still allow another try, and only
  // the -1 case ends in GameOver.
  for (Case c : {Case{0, "SceneLoader"}, Case{-1, "GameOver"}}) {
    Play({1, 2, 1, 4200, 2, 0, 2, 3});
    game::Run().score = 5000;  // not saved at death
    game::Run().lifeCount = c.livesAfterDeath;
    game::Run().isDead = true;
    Frames(1);
    // The score stays at the saved 4200, not the run's 5000. Checkpoint 2 and the 3 rings are
    // kept, and the weapon falls from 2 to 0.
    EXPECT_EQ(SavedOnDisk(), (GameData{1, 2, c.livesAfterDeath, 4200, 2, 0, 0, 3}))
        << "lives saved, weapon dropped";
    EXPECT_EQ(TextOf("Canvas/LifeIcon/Count"), "0") << "no lives left shows 0";
    EXPECT_FALSE(Find("SoundManager")) << "the music stops at the death";
    EXPECT_FALSE(Shown("Canvas/Left"));
    double t = SecondsUntilScene(c.next, 6);
    EXPECT_NEAR(t, 4.0, kFrameTolerance) << "lives " << c.livesAfterDeath;
    game::ResetRunState();
  }
}

TEST_F(FlowLevelPlay, PauseHoldsTheRestartAndEverythingElse) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  game::Run().isDead = true;
  Seconds(2);
  Tap("Canvas/PauseButton");
  EXPECT_TRUE(game::Run().flags.paused);
  EXPECT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(Shown("Canvas/PauseScreen"));
  // Ten seconds of frames at time scale 0, far more than the 2 s still to wait, so a timer that
  // ignored the pause would have changed the scene.
  Seconds(10);
  EXPECT_EQ(Scene(), "1-1") << "the restart wait stands still while paused";
  Tap("Canvas/PauseScreen/Resume");
  EXPECT_FALSE(Shown("Canvas/PauseScreen"));
  double t = SecondsUntilScene("SceneLoader", 4);
  // One frame wider than kFrameTolerance, because each Tap runs a frame of its own around the
  // pause.
  EXPECT_NEAR(t, 2.0, 3.5 / 60) << "the rest of the 4 s after resuming";
}

TEST_F(FlowLevelPlay, FocusLossAndTheBackKeyPause) {
  // Set before Play so that the level starts with the preference in place.
  eng::Prefs().SetInt("touchButtons", 1);  // shown on this desktop too
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  EXPECT_TRUE(Shown("Canvas/Jump"));
  FrameWith([](eng::InputState& in) { in.SetFocus(false); });
  EXPECT_TRUE(game::Run().flags.paused) << "switching away pauses";
  EXPECT_EQ(eng::Time::timeScale(), 0);
  Frames(1);
  EXPECT_FALSE(Shown("Canvas/Jump")) << "no touch buttons while paused";
  FrameWith([](eng::InputState& in) {
    in.SetFocus(true);
    in.SetKey(eng::Key::Back, true);
  });
  EXPECT_FALSE(game::Run().flags.paused) << "back closes the pause menu";
  // Released by hand so that Back is not still held when Escape is tested.
  runtime.input().SetKey(eng::Key::Back, false);
  FrameWith([](eng::InputState& in) { in.SetKey(eng::Key::Escape, true); });
  EXPECT_TRUE(game::Run().flags.paused) << "Escape pauses";
  runtime.input().SetKey(eng::Key::Escape, false);
  Frames(1);
  EXPECT_EQ(eng::Time::timeScale(), 0);
}

TEST_F(FlowLevelPlay, TheMainMenuDialogAsksAndLeavesWithoutSaving) {
  Play({1, 1, 2, 300, 0, 0, 0, 0});
  Tap("Canvas/PauseButton");
  Tap("Canvas/PauseScreen/MainMenu");
  EXPECT_TRUE(Shown("Canvas/PauseScreen/MainMenuWarning"));
  EXPECT_FALSE(Shown("Canvas/PauseScreen/Resume"));
  Tap("Canvas/PauseScreen/MainMenuWarning/No");
  EXPECT_TRUE(Shown("Canvas/PauseScreen/Resume"));
  EXPECT_TRUE(game::Run().flags.paused) << "the dialog leaves the pause flag alone";
  // Unsaved progress: the save must still say 300 after leaving.
  game::Run().score = 900;
  Tap("Canvas/PauseScreen/MainMenu");
  Tap("Canvas/PauseScreen/MainMenuWarning/Yes");
  EXPECT_EQ(Scene(), "Entry");
  Frames(1);
  EXPECT_EQ(SavedOnDisk().score, 300) << "leaving writes nothing";
  EXPECT_FALSE(game::Run().flags.paused);
  // The time scale is global and was 0 during the pause; left so, it would freeze the menu.
  EXPECT_EQ(eng::Time::timeScale(), 1) << "the menu runs again";
}

TEST_F(FlowLevelPlay, TheHudShowsScoreAndLives) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  EXPECT_EQ(TextOf("Canvas/Score/Value"), "00");
  EXPECT_EQ(TextOf("Canvas/LifeIcon/Count"), "2");
  game::Run().score = 12350;
  Frames(1);
  EXPECT_EQ(TextOf("Canvas/Score/Value"), "12350");
}

TEST_F(FlowLevelPlay, TheMusicPlaysTheIntroOnceThenTheTheme) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  auto* intro = Find("SoundManager/Intro")->Get<eng::AudioSource>();
  auto* theme = Find("SoundManager/Theme")->Get<eng::AudioSource>();
  ASSERT_TRUE(intro && intro->clip && theme);
  EXPECT_NEAR(intro->clip->length, 5.457, 0.01) << "the length of the intro's Ogg file";
  EXPECT_TRUE(intro->isPlaying());
  EXPECT_FALSE(theme->enabled());
  int frames = 0;
  // The limit of 3600 frames, one minute, turns an intro that never ends into a failed check
  // instead of an endless loop.
  while (intro->isPlaying() && frames < 60 * 60) {
    Frames(1);
    ++frames;
    EXPECT_FALSE(theme->isPlaying()) << "no theme while the intro plays";
  }
  // At 5.457 s the intro takes about 328 frames; a second pass would double that and miss the
  // two-frame tolerance.
  EXPECT_NEAR(frames / 60.0, intro->clip->length, 2.0 / 60) << "the intro plays out once";
  Frames(1);
  EXPECT_TRUE(theme->isPlaying()) << "the theme follows the intro in the next frame";
  EXPECT_FALSE(intro->enabled());
}

TEST_F(FlowLevelPlay, TheSoundButtonSwitchesTheVolume) {
  Play({1, 1, 2, 0, 0, 0, 0, 0});
  Tap("Canvas/PauseButton");
  // The button toggles, so the checks below hold only from full volume.
  ASSERT_EQ(eng::Audio::volume(), 1);
  Tap("Canvas/PauseScreen/Sound");
  EXPECT_EQ(eng::Audio::volume(), 0);
  // The picture is compared after one more frame, which lets it catch up with the volume.
  Frames(1);
  auto* button = Find("Canvas/PauseScreen/Sound");
  EXPECT_EQ(button->Get<eng::Image>()->sprite, button->Get<game::SoundButton>()->soundOffSprite)
      << "the picture follows the volume";
  Tap("Canvas/PauseScreen/Sound");
  EXPECT_EQ(eng::Audio::volume(), 1);
}

}  // namespace
