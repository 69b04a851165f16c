/*
 * Replays the bonus with numbers held in this component: Awake works out where they start, Tally
 * moves them 50 points at a time across frames, and Update redraws the labels and checks the total
 * for an extra life. ReduceVitalityCount runs beside the count up, touches only the meter and is
 * told to stop through countingUp_. Lives gained on the way stay in the run state until Tally
 * saves them at the end.
 */
#include "game/flow/EndScene.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/core/Tags.h"
#include "game/flow/Labels.h"

namespace game {

void EndScene::Fields(eng::FieldTable<EndScene>& t) {
  t.Field("scoreText", &EndScene::scoreText);
  t.Field("roundBonus", &EndScene::roundBonus);
  t.Field("lifeText", &EndScene::lifeText);
  t.Field("potBonus", &EndScene::potBonus);
  t.Field("pot", &EndScene::pot);
  t.Field("recordText", &EndScene::recordText);
  t.Field("heading", &EndScene::heading);
  t.Field("potClip", &EndScene::potClip);
  t.Field("scoreClip", &EndScene::scoreClip);
  t.Field("lifeUpClip", &EndScene::lifeUpClip);
}

void EndScene::Awake() {
  RunState& run = Run();
  source = gameObject().Get<eng::AudioSource>();
  save = gameObject().Get<SaveManager>();
  if (!save)
    eng::LogLevelDataError("EndScene \"" + gameObject().name() +
                           "\": no SaveManager on the same object; the lives are not saved");
  if (pot) pot->setEnabled(run.flags.potCollected);

  GameData saved = SaveData::LoadGame().value_or(GameData{});
  long long v = eng::Prefs().GetInt("vitalityCount", 0);
  long long perUnit = run.flags.potCollected ? 2 * kRoundBonusPerUnit : kRoundBonusPerUnit;
  // With a saved score of 0 the total would start below zero (10 units without a pot give -1500),
  // so the label is held at zero instead.
  savedScoreZero_ = saved.score == 0;
  // Takes off what the loops will add back. With 10 units, a pot and a saved score of 5000, a unit
  // counts 300, so the total starts at 2000; the round and pot bonuses of 1500 each bring it to
  // 5000 again.
  totalScore = eng::AddClamped(saved.score, -v * perUnit);
  run.vitalityCount = int(v);
  run.lifeCount = saved.lifeCount;
  roundScoreTotal = eng::AddClamped(0, v * kRoundBonusPerUnit);
  roundScoreCurrent = 0;
  potScoreCurrent = run.flags.potCollected ? roundScoreTotal : 0;
  potShown_ = false;
  extraLife_ = ExtraLifeRule{};
  SetLabel(recordText, RecordLine(Session().lastClear));
  if (Session().lastClear.skipped) SetLabel(heading, "LEVEL SKIPPED");
  ShowLabels();
}

// The cases are tried in order: a skipped level is reported before an assisted one, and a clear
// with both a new time and a new score says only "NEW RECORD".
std::string EndScene::RecordLine(const LastClear& clear) {
  if (clear.level.stageNo <= 0) return {};  // no level was cleared (a tally opened on its own)
  if (clear.skipped) return "ASSIST ON: NO RECORD";  // the heading says it was skipped
  if (clear.assisted)  // the time of a run from the start is still shown, for the player's own use
    return clear.run.frames > 0
               ? "TIME " + Records::TimeText(clear.run.frames) + "   ASSIST ON: NO RECORD"
               : "ASSIST ON: NO RECORD";
  if (!clear.counted) return "NO RECORD: STARTED AT A CHECKPOINT";
  std::string time = "TIME " + Records::TimeText(clear.run.frames) + "   ";
  if (clear.newTime) return time + "NEW RECORD";
  if (clear.newScore) return time + "NEW BEST SCORE";
  return time + "BEST " + Records::TimeText(clear.before ? clear.before->frames : clear.run.frames);
}

void EndScene::Start() {
  StartSequence("Tally", Tally());
}

void EndScene::Update() {
  ShowLabels();
  // Checks the real total, not the one on the label. A frame wait follows each move into the
  // total, so no 50-point step is passed over.
  if (extraLife_.Check(totalScore)) {
    Run().lifeCount = eng::AddClamped(Run().lifeCount, 1);
    PlayOnce(lifeUpClip);
  }
}

void EndScene::ShowLabels() {
  lifeLabel_.Show(lifeText, Run().lifeCount);
  roundLabel_.Show(roundBonus, roundScoreCurrent, true);
  scoreLabel_.Show(scoreText, savedScoreZero_ ? 0 : totalScore, true);
  if (potShown_) potLabel_.Show(potBonus, potScoreCurrent, true);
}

void EndScene::PlayOnce(const eng::AudioClip* clip) {
  if (source && clip) source->PlayOneShot(clip);
}

void EndScene::MoveIntoTotal(int& bonus) {
  PlayOnce(scoreClip);
  // 150 a unit is a multiple of 50, so the bonus ends at exactly 0: 10 units give 1500, gone in 30
  // steps.
  bonus -= kStep;
  totalScore = eng::AddClamped(totalScore, kStep);
}

// Each 50-point step waits a moment and acts, and the next starts a frame later: two frames a
// step, as the count has always run.
eng::Sequence EndScene::Tally() {
  // A pot taken with nothing to count: nothing to show but the total.
  RunState& run = Run();
  // With neither pot nor vitality this branch is still taken: the loops have nothing to do and
  // only the waits pass.
  if (!(run.flags.potCollected && potScoreCurrent <= 0)) {
    co_await eng::WaitSeconds(2);

    // Must be set before the sequence starts, because its loop tests the flag first and would end
    // at once.
    countingUp_ = true;
    StartSequence("ReduceVitalityCount", ReduceVitalityCount());
    while (roundScoreCurrent < roundScoreTotal) {
      co_await eng::WaitSeconds(0.001f);
      roundScoreCurrent = eng::AddClamped(roundScoreCurrent, kStep);
      co_await eng::WaitFrame();
    }
    countingUp_ = false;  // the meter stops where it is
    if (run.flags.potCollected) PlayOnce(potClip);
    potShown_ = true;

    co_await eng::WaitSeconds(1);
    while (roundScoreCurrent > 0) {
      co_await eng::WaitSeconds(0.001f);
      MoveIntoTotal(roundScoreCurrent);
      co_await eng::WaitFrame();
    }

    if (run.flags.potCollected) {
      co_await eng::WaitSeconds(1);
      while (potScoreCurrent > 0) {
        co_await eng::WaitSeconds(0.001f);
        MoveIntoTotal(potScoreCurrent);
        co_await eng::WaitFrame();
      }
    }
  }

  // The wait also gives Update time to see the last total, so a life won by the final step is in
  // the count saved below.
  co_await eng::WaitSeconds(2);
  if (save) {
    // totalScore is not written back: the saved score held the bonuses before the tally began.
    save->lifeCount = run.lifeCount;
    SaveData::SaveGame(*save);
  }
  gameObject().world().LoadSceneAsync(std::string(scenes::kSceneLoader));
}

eng::Sequence EndScene::ReduceVitalityCount() {
  while (countingUp_ && Run().vitalityCount > 0) {
    co_await eng::WaitSeconds(0.08f);
    Run().vitalityCount -= 1;
    co_await eng::WaitFrame();
  }
}

}  // namespace game
