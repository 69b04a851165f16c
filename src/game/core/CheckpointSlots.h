#pragma once
// Which start point a saved checkpoint number puts the hero at. Checkpoint 0 is the level start
// (slot 0); 2, 3 and 4 are slots 1, 2 and 3; any other number keeps the placement of the level
// data. Beside the save, since the save's number and the records' "from the start" both read it.

namespace game {

// The start-point slot of a saved checkpoint number, or -1 for none. The level checker reads
// this table too.
constexpr int CheckpointSlotOf(int checkPoint) {
  switch (checkPoint) {
    case 0:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    default:
      return -1;
  }
}

}  // namespace game
