#pragma once
// Places the player, and a second object (the camera target), at the start point of the saved
// checkpoint when a level starts. Checkpoint 0 is the level start (slot 0); 2, 3 and 4 are slots
// 1, 2 and 3; any other number keeps the placement of the level data.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "game/core/CheckpointSlots.h"

namespace game {

class CheckpointManager : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;
  eng::Ref<eng::GameObject> target;
  std::vector<eng::Ref<eng::GameObject>> childs;  // start points, by slot
  std::vector<float> targetYPos;                  // height of `target`, by slot

  static void Fields(eng::FieldTable<CheckpointManager>& t);
  void Start() override;

  // The start-point slot of a saved checkpoint number, or -1 for none.
  static constexpr int SlotOf(int checkPoint) { return CheckpointSlotOf(checkPoint); }
};

}  // namespace game
