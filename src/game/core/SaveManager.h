#pragma once
// The save holder: the scene's working copy of the progress. It reads the save file when it
// starts (or, on the first launch, writes its level-data values as the first save); behaviours of
// the scene change its fields and call SaveData::SaveGame(holder) to write them all back.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "game/core/GameData.h"

namespace game {

class SaveManager : public eng::Behaviour {
 public:
  // The working copy, same meaning as in GameData. Their level-data values matter only while no
  // save file exists yet.
  int stageNo = 0;
  int levelNo = 0;
  int lifeCount = 0;
  int score = 0;
  int checkPoint = 0;
  int potCollected = 0;
  int projectileNo = 0;
  int ringCount = 0;

  static void Fields(eng::FieldTable<SaveManager>& t);

  // With no save file (or one that was not a save and has been kept aside) writes the holder's
  // values as the first save; otherwise takes the saved values into the working copy.
  void Start() override;

  // The working copy as a record.
  GameData Record() const;

  // Spare lives of a new game, and of a game taken up again after it was over.
  static constexpr int kNewGameLives = 2;
  // Back to the first level of `stage` with a new game's lives, carrying no checkpoint, pot,
  // weapon or rings (in the record and the run state); the score stays (a new game clears it as
  // well). Not written yet.
  void StartStage(int stage);

 private:
  void CopyFrom(const GameData& record);

  GameData data_;  // the record read on start
};

}  // namespace game
