#pragma once
// The level-end tally ("EndScene"). The saved score already holds the vitality bonus; the tally
// replays how it was earned: it starts from the score without the bonus, counts the vitality
// left into a round bonus of 150 a unit while the meter drains, moves the bonus into the total
// 50 at a time, then does the same with an equal pot bonus when the level's pot was taken.
// Entering each band of 50,000·k to 50,000·k + 9,999 gives an extra life. Two seconds after the
// count the lives are saved and the intro loads the next level (already chosen by the exit).
//
// Its object also carries the scene's SaveManager and the AudioSource for the clips.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"
#include "game/core/ExtraLifeRule.h"
#include "game/core/Records.h"
#include "game/flow/Labels.h"

namespace game {

class SaveManager;

class EndScene : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> scoreText;   // running total
  eng::Ref<eng::Text> roundBonus;  // round (vitality) bonus still to move
  eng::Ref<eng::Text> lifeText;
  eng::Ref<eng::Text> potBonus;    // pot bonus still to move
  eng::Ref<eng::Image> pot;        // shown only when the pot was taken
  eng::Ref<eng::Text> recordText;  // this clear's time against the level's best
  eng::Ref<eng::Text> heading;     // "LEVEL CLEAR!", or that the level was skipped
  const eng::AudioClip* potClip = nullptr;
  const eng::AudioClip* scoreClip = nullptr;  // each 50-point move
  const eng::AudioClip* lifeUpClip = nullptr;

  static constexpr int kRoundBonusPerUnit = 150;
  static constexpr int kStep = 50;

  static void Fields(eng::FieldTable<EndScene>& t);
  // The numbers and the labels are set while the scene loads, so its first frame already shows
  // them.
  void Awake() override;
  void Start() override;
  void Update() override;

  // What the tally shows, for the screen and for tests.
  int totalScoreShown() const { return totalScore; }
  int roundScoreShown() const { return roundScoreCurrent; }
  int potScoreShown() const { return potScoreCurrent; }

  // The line under the count, from the last clear (docs/records.md).
  static std::string RecordLine(const LastClear& clear);

 private:
  void ShowLabels();
  void PlayOnce(const eng::AudioClip* clip);
  // One 50-point move of `bonus` into the total, with its click.
  void MoveIntoTotal(int& bonus);

  // The tally's steps: still picture, count up, move the round bonus, move the pot bonus, save
  // the lives and load the intro.
  eng::Sequence Tally();
  // Beside the count up: the meter loses a unit every 0.08 s until the count has reached its
  // total.
  eng::Sequence ReduceVitalityCount();

  eng::AudioSource* source = nullptr;
  SaveManager* save = nullptr;
  int roundScoreTotal = 0;
  int roundScoreCurrent = 0;
  int potScoreCurrent = 0;
  int totalScore = 0;
  bool savedScoreZero_ = false;  // the total shows "00" throughout
  bool countingUp_ = false;
  bool potShown_ = false;  // the count up is over: the pot bonus label follows the bonus
  ExtraLifeRule extraLife_;
  NumberLabel lifeLabel_, roundLabel_, scoreLabel_, potLabel_;
};

}  // namespace game
