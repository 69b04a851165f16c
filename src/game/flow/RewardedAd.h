#pragma once
// The game-over screen ("GameOver"), on the object that also carries the scene's SaveManager.
// `No()` declines the video: the game goes on from level 1 of the previous stage (stage 1 stays
// 1) with two lives and no weapon, pot or rings. `ShowAd()` is the button for a rewarded video
// that would continue where the player died; videos are not in the game yet, so it says so in
// the log and the screen stays.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class SaveManager;

class RewardedAd : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<RewardedAd>& t);
  void Start() override;

  void ShowAd();
  void No();

 private:
  SaveManager* save = nullptr;
  int currentStage = 0;
};

}  // namespace game
