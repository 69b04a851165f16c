#pragma once
// The game-over screen ("GameOver"), on the object that also carries the scene's SaveManager.
// `No()` declines the video: the game goes on from level 1 of the previous stage (stage 1 stays
// 1) with two lives and no weapon, pot or rings. `ShowAd()` asks the ad manager for a rewarded
// video: watched to the end, the game goes on where the player died with two lives
// (`RewardPlayer`, run through the main-thread queue); closed early or not shown, the screen stays.
// When no video can come at all (offline, ads off, no ad manager), `notice` says so at once and
// the other choice stays.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class SaveManager;

class RewardedAd : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> notice;  // "no video right now", hidden until a video cannot come

  static void Fields(eng::FieldTable<RewardedAd>& t);
  void Start() override;

  void ShowAd();
  void No();

 private:
  eng::Sequence RewardPlayer();

  SaveManager* save = nullptr;
  int currentStage = 0;
};

}  // namespace game
