#pragma once
// An entrance to the bonus stage ("BonusStage"). A timed entrance opens once the player has stood
// on it for 2 seconds: the level music stops, the entrance's own sound plays and 3 seconds later
// the progress is saved with the entrance's checkpoint number and the bonus stage loads. A key
// entrance works once the level's key is taken: touching it (before or after the key) saves the
// checkpoint number and the score and loads the bonus stage half a second later.
//
// The save holder is the SaveManager on the object named "Canvas"; the object carries the
// AudioSource of the timed entrance's sound.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class SaveManager;

class BonusTrigger : public eng::Behaviour {
 public:
  bool keyTrigger = false;                 // key entrance when set, timed entrance otherwise
  int checkPointNo = 0;                    // saved as the checkpoint: where the player comes back
  eng::Ref<eng::GameObject> platform;      // hidden until the entrance opens
  eng::Ref<eng::GameObject> soundManager;  // the level music, stopped by a timed entrance

  // Standing time that opens a timed entrance; the waits before the bonus stage loads.
  static constexpr float kStandTime = 2;
  static constexpr float kTimedLoadDelay = 3;
  static constexpr float kKeyLoadDelay = 0.5f;

  static void Fields(eng::FieldTable<BonusTrigger>& t);
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  // For the frame trace: "closed", "open" (key taken, not yet touched) or "loading"; the
  // standing time left.
  const char* StateName() const;
  float timeLeft() const { return duration; }
  bool touched() const { return !canLoad; }

 private:
  void ShowPlatform();
  eng::Sequence LoadScene();
  eng::Sequence LoadSceneKey();
  void LoadBonusStage();

  float duration = kStandTime;
  bool loadScene = false;
  bool canLoad = true;
  bool loading_ = false;
  eng::AudioSource* source = nullptr;
  SaveManager* save = nullptr;
};

}  // namespace game
