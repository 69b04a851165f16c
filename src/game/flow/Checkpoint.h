#pragma once
// A checkpoint along a level. When the player passes overhead (a ray 10 units straight up finds
// the "Player" layer) it saves the checkpoint number, weapon, lives, rings and score, once per
// scene. An exit checkpoint also ends the level: the save moves on to the next level with the
// remaining vitality valued into the score, the level-clear sound plays instead of the music, and
// 4 seconds later the tally ("EndScene") loads.
//
// The save holder is the SaveManager on the object named "Canvas"; the object also carries an
// AudioSource for `levelClearedClip`.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "monetization/TavroRateManager.h"

namespace game {

class SaveManager;

class Checkpoint : public eng::Behaviour {
 public:
  int checkPointNo = 0;        // stored as the saved checkpoint
  bool exit = false;           // ends the level
  bool disableSprite = false;  // hide the sprite of what passed, 0.4 s later
  const eng::AudioClip* levelClearedClip = nullptr;

  // Vitality bonus per unit left at the exit, and with the level's pot taken.
  static constexpr int kVitalityBonus = 150;
  static constexpr int kVitalityBonusWithPot = 300;
  static constexpr int kEggplantBonus = 5000;

  static void Fields(eng::FieldTable<Checkpoint>& t);
  void Start() override;
  void Update() override;

 private:
  void StoreProgress();
  void EndLevel();
  // The rate prompt comes with the rate-prompt work; the exit is where it will be offered.
  void OfferRatePrompt() { TavroRate::TavroRateManager::ShowRatePopup(); }
  eng::Sequence LoadScene();
  eng::Sequence DisableSprite(eng::Ref<eng::GameObject> hit);

  bool checkPointSaved = false;
  SaveManager* save = nullptr;
  eng::AudioSource* source = nullptr;
  std::uint32_t playerMask_ = 0;
};

}  // namespace game
