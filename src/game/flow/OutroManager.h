#pragma once
// The end of the game. On start the save is marked finished (stage 0, so the menu offers no
// Continue) and the hero is put half a unit beyond the left edge of the view; the hero walks to
// the marker (this object's first child) at 0.5 units a second, and on arrival a short scene
// plays with the companion and the heart, after which the main menu loads, 13 seconds after
// the arrival.
//
// The save holder is the SaveManager on this object.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace eng {
class Animator;
}

namespace game {

class SaveManager;

class OutroManager : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;
  eng::Ref<eng::GameObject> mirel;
  eng::Ref<eng::GameObject> heart;

  static constexpr float kWalkSpeed = 0.5f;
  static constexpr float kArrivalDistance = 0.00001f;

  static void Fields(eng::FieldTable<OutroManager>& t);
  void Start() override;
  void Update() override;

  // For the frame trace: 0 while the hero walks in, then the step of the scripted scene (1 to 7).
  int step() const { return step_; }

 private:
  eng::Sequence OutroCycle();
  void Trigger(eng::Animator* anim, const char* name);

  bool cycled = false;
  int step_ = 0;
  eng::GameObject* marker_ = nullptr;
  eng::Animator* playerAnim = nullptr;
  eng::Animator* mirelAnim = nullptr;
  SaveManager* save = nullptr;
};

}  // namespace game
