/*
 * Plays the end-of-level tally as a relay between Update and short sequences. Each sequence waits,
 * applies one step and sets a flag; Update clears that flag and starts the next sequence, so a
 * counter moves at most one step per frame. The round bonus counts up, then drains into the total,
 * followed by the pot bonus if the pot was taken. When the last bonus is empty, the lives are
 * saved and the next scene loads.
 */
#include "game/flow/EndScene.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/Preferences.h"
#include "game/core/PlayerController.h"
#include "game/flow/Labels.h"
#include "game/flow/SaveData.h"
#include "game/flow/SaveManager.h"
#include "game/world/Pot.h"

namespace game {

namespace {

// Characters of the decimal text of `value`, the minus sign included.
int DecimalLength(int value) {
  // Widened first, because the lowest int has no positive counterpart in int. For -1234 the length
  // starts at 2 and three divisions make it 5.
  long long v = value;
  int length = v < 0 ? 2 : 1;
  for (v = v < 0 ? -v : v; v >= 10; v /= 10)
    ++length;
  return length;
}

}  // namespace

void EndScene::Fields(eng::FieldTable<EndScene>& t) {
  t.Field("scoreText", &EndScene::scoreText);
  t.Field("roundBonus", &EndScene::roundBonus);
  t.Field("lifeText", &EndScene::lifeText);
  t.Field("potBonus", &EndScene::potBonus);
  t.Field("pot", &EndScene::pot);
  t.Field("potClip", &EndScene::potClip);
  t.Field("scoreClip", &EndScene::scoreClip);
  t.Field("lifeUpClip", &EndScene::lifeUpClip);
}

void EndScene::Start() {
  using P = PlayerController;
  addLife = true;
  source = gameObject().Get<eng::AudioSource>();
  save = gameObject().Get<SaveManager>();
  if (!save)
    eng::LogLevelDataError("EndScene \"" + gameObject().name() +
                           "\": no SaveManager on the same object; the lives are not saved");
  if (pot) pot->setEnabled(Pot::potCollected);

  GameData saved = SaveData::LoadGame().value_or(GameData{});
  int v = eng::Prefs().GetInt("vitalityCount", 0);
  int perUnit = Pot::potCollected ? 2 * kRoundBonusPerUnit : kRoundBonusPerUnit;
  // The saved score already holds the bonuses, so they are taken off here and counted back on
  // screen. With 10 units and the pot, 20 units' worth comes off: the round bonus returns 10 and
  // the pot bonus the other 10.
  totalScore = saved.score - v * perUnit;
  P::vitalityCount = v;
  P::lifeCount = saved.lifeCount;
  roundScoreTotal = v * kRoundBonusPerUnit;
  roundScoreCurrent = 0;
  potScoreCurrent = Pot::potCollected ? roundScoreTotal : 0;

  increaseRoundScore = stopIncrease = decreaseRoundScore = decreasePotScore = reduceVitalityCount =
      false;
  loadSceneStarted_ = false;
  StartSequence("LoadScore", LoadScore());
}

void EndScene::Update() {
  using P = PlayerController;
  lifeLabel_.Show(lifeText, P::lifeCount);
  roundLabel_.Show(roundBonus, roundScoreCurrent, true);
  int savedScore = SaveData::LoadGame().value_or(GameData{}).score;
  // With a saved score of 0, taking the bonus off can leave totalScore negative, so the label
  // shows zero instead.
  if (savedScore == 0)
    scoreLabel_.Show(scoreText, 0, true);
  else
    scoreLabel_.Show(scoreText, totalScore);

  if (stopIncrease)
    potLabel_.Show(potBonus, potScoreCurrent, true);
  else
    IncreaseScore();

  if (decreaseRoundScore) {
    if (roundScoreCurrent <= 0) {
      // Without the pot this is the end of the tally. With it, the pot bonus starts to drain after
      // a further second, and the load waits for that.
      if (!Pot::potCollected) StartLoadScene();
      StartSequence("AllowDecreasePotScore", AllowDecreasePotScore());
    } else {
      StartSequence("DecreaseRoundScore", DecreaseRoundScore());
    }
    decreaseRoundScore = false;
  }

  if (Pot::potCollected) {
    if (potScoreCurrent <= 0) {
      StartLoadScene();
    } else if (decreasePotScore) {
      StartSequence("DecreasePotScore", DecreasePotScore());
      decreasePotScore = false;
    }
  }

  LifeSettings();
}

void EndScene::IncreaseScore() {
  if (increaseRoundScore) {
    if (roundScoreCurrent < roundScoreTotal) {
      StartSequence("IncreaseRoundScore", IncreaseRoundScore());
    } else {
      StartSequence("AllowDecrease", AllowDecrease());
      // From the next frame Update shows the pot label instead of calling this method, which also
      // ends the vitality countdown.
      stopIncrease = true;
      if (Pot::potCollected) {
        PlayOnce(potClip);
        potLabel_.Show(potBonus, roundScoreTotal, true);
      }
    }
    increaseRoundScore = false;
  }
  if (reduceVitalityCount) {
    if (PlayerController::vitalityCount > 0)
      StartSequence("ReduceVitalityCount", ReduceVitalityCount());
    reduceVitalityCount = false;
  }
}

void EndScene::LifeSettings() {
  // The total's count of ten-thousands, taken while its decimal text is 5 to 9 characters long
  // (the number without its last four digits).
  int length = DecimalLength(totalScore);
  if (length >= 5 && length <= 9) levelScore = totalScore / 10000;
  // A life is given once on entering a band whose count of ten-thousands divides by 5, and addLife
  // is re-armed outside such bands. From 49000, reaching 50000 gives one, 60000 re-arms and 100000
  // gives the next. Start sets addLife, so a tally that begins inside a band gives nothing for
  // that band.
  if (totalScore >= 50000 && levelScore % 5 == 0) {
    if (!addLife) {
      PlayerController::lifeCount += 1;
      PlayOnce(lifeUpClip);
      addLife = true;
    }
  } else {
    addLife = false;
  }
}

void EndScene::StartLoadScene() {
  // Update calls this on every frame once the pot bonus is empty; the flag lets the first call
  // alone start the load.
  if (loadSceneStarted_) return;
  loadSceneStarted_ = true;
  StartSequence("LoadScene", LoadScene());
}

void EndScene::PlayOnce(const eng::AudioClip* clip) {
  if (source && clip) source->PlayOneShot(clip);
}

eng::Sequence EndScene::LoadScore() {
  co_await eng::WaitSeconds(2);
  increaseRoundScore = true;
  reduceVitalityCount = true;
}

eng::Sequence EndScene::IncreaseRoundScore() {
  co_await eng::WaitSeconds(0.001f);
  roundScoreCurrent += kStep;
  increaseRoundScore = true;
}

eng::Sequence EndScene::ReduceVitalityCount() {
  co_await eng::WaitSeconds(0.08f);
  PlayerController::vitalityCount -= 1;
  reduceVitalityCount = true;
}

eng::Sequence EndScene::AllowDecrease() {
  co_await eng::WaitSeconds(1);
  decreaseRoundScore = true;
}

eng::Sequence EndScene::AllowDecreasePotScore() {
  co_await eng::WaitSeconds(1);
  decreasePotScore = true;
}

eng::Sequence EndScene::DecreaseRoundScore() {
  co_await eng::WaitSeconds(0.001f);
  PlayOnce(scoreClip);
  roundScoreCurrent -= kStep;
  // The same amount leaves the bonus and enters the total, so their sum stays constant while the
  // bonus drains.
  totalScore += kStep;
  decreaseRoundScore = true;
}

eng::Sequence EndScene::DecreasePotScore() {
  co_await eng::WaitSeconds(0.001f);
  PlayOnce(scoreClip);
  potScoreCurrent -= kStep;
  totalScore += kStep;
  decreasePotScore = true;
}

eng::Sequence EndScene::LoadScene() {
  co_await eng::WaitSeconds(2);
  if (save) {
    // The saved score was complete before the tally began; just the lives, which LifeSettings may
    // have raised, need storing.
    save->lifeCount = PlayerController::lifeCount;
    SaveData::SaveGame(*save);
  }
  gameObject().world().LoadSceneAsync("SceneLoader");
}

}  // namespace game
