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
#include "game/flow/Labels.h"

namespace game {

class SaveManager;

class EndScene : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> scoreText;   // running total
  eng::Ref<eng::Text> roundBonus;  // round (vitality) bonus still to move
  eng::Ref<eng::Text> lifeText;
  eng::Ref<eng::Text> potBonus;  // pot bonus still to move
  eng::Ref<eng::Image> pot;      // shown only when the pot was taken
  const eng::AudioClip* potClip = nullptr;
  const eng::AudioClip* scoreClip = nullptr;  // each 50-point move
  const eng::AudioClip* lifeUpClip = nullptr;

  static constexpr int kRoundBonusPerUnit = 150;
  static constexpr int kStep = 50;

  static void Fields(eng::FieldTable<EndScene>& t);
  void Start() override;
  void Update() override;

  // What the tally shows, for the screen and for tests.
  int totalScoreShown() const { return totalScore; }
  int roundScoreShown() const { return roundScoreCurrent; }
  int potScoreShown() const { return potScoreCurrent; }

 private:
  void IncreaseScore();
  void LifeSettings();
  void StartLoadScene();
  void PlayOnce(const eng::AudioClip* clip);

  eng::Sequence LoadScore();
  eng::Sequence IncreaseRoundScore();
  eng::Sequence ReduceVitalityCount();
  eng::Sequence AllowDecrease();
  eng::Sequence AllowDecreasePotScore();
  eng::Sequence DecreaseRoundScore();
  eng::Sequence DecreasePotScore();
  eng::Sequence LoadScene();

  eng::AudioSource* source = nullptr;
  SaveManager* save = nullptr;
  int roundScoreTotal = 0;
  int roundScoreCurrent = 0;
  int potScoreCurrent = 0;
  int totalScore = 0;
  int levelScore = 0;
  bool increaseRoundScore = false;
  bool reduceVitalityCount = false;
  bool decreaseRoundScore = false;
  bool decreasePotScore = false;
  bool stopIncrease = false;
  bool addLife = true;
  bool loadSceneStarted_ = false;
  NumberLabel lifeLabel_, roundLabel_, scoreLabel_, potLabel_;
};

}  // namespace game
