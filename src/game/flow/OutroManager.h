#pragma once
// The end of the game. On start the save is marked finished (stage 0, so the menu offers no
// Continue) and the hero is put half a unit beyond the left edge of the view; the hero walks to
// the marker (this object's first child) at 0.5 units a second, and on arrival a short scene
// plays with the companion and the heart, after which the main menu loads, 13 seconds after
// the arrival.
//
// Words go with it: a story line for the walk-in and each step (`storyLines`, indexed by the
// step; an empty or missing line hides `story`), and from the heart on the `ending` (the end
// title and the final score, which `scoreText` shows from the save).
//
// The save holder is the SaveManager on this object.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"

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
  eng::Ref<eng::Text> story;
  std::vector<std::string> storyLines;
  eng::Ref<eng::GameObject> ending;  // shown with the heart
  eng::Ref<eng::Text> scoreText;     // the final score, "00" for 0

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
  void ShowStep(int step);

  bool cycled = false;
  int step_ = 0;
  eng::GameObject* marker_ = nullptr;
  eng::Animator* playerAnim = nullptr;
  eng::Animator* mirelAnim = nullptr;
  SaveManager* save = nullptr;
};

}  // namespace game
