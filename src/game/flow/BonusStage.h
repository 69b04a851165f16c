#pragma once
// The bonus stage: 1.5 seconds after it starts its platform rises at 0.8 units a second; a player
// who has fallen 1.5 units below the camera has the score saved and, 1.5 seconds later, goes back
// to the saved level scene (no intro), where the checkpoint manager places them at the saved
// checkpoint: the entrance's.
//
// The save holder is the SaveManager on the object named "Canvas".
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class SaveManager;

class BonusStage : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> platform;  // the platform that rises
  // The title and the hint of what to do, shown while the stage is still and the first moments of
  // the ride, then hidden so that nothing covers the climb.
  eng::Ref<eng::GameObject> banner;
  float bannerSeconds = 5;

  static constexpr float kReleaseDelay = 1.5f;
  static constexpr float kRiseSpeed = 0.8f;
  static constexpr float kFallBelowCamera = 1.5f;
  static constexpr float kExitDelay = 1.5f;

  static void Fields(eng::FieldTable<BonusStage>& t);
  void Start() override;
  void Update() override;

  // For the frame trace: "still", "rising" or "exiting".
  const char* StateName() const;

 private:
  void MovePlatform();
  void CheckPlayer();
  eng::Sequence ReleasePlatform();
  eng::Sequence ExitStage();
  eng::Sequence HideBanner();

  bool releasePlatform = false;
  bool exitBonusStage = false;
  bool detached_ = false;
  eng::Ref<eng::GameObject> player;
  eng::Ref<eng::GameObject> cam;
  SaveManager* save = nullptr;
};

}  // namespace game
