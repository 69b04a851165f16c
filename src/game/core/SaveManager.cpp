/*
 * Holds the working copy of the save record as separate fields, filled from the stored save at
 * Start and packed back into a GameData by Record when SaveData writes it.
 */
#include "game/core/SaveManager.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"

namespace game {

void SaveManager::Fields(eng::FieldTable<SaveManager>& t) {
  t.Field("stageNo", &SaveManager::stageNo);
  t.Field("levelNo", &SaveManager::levelNo);
  t.Field("lifeCount", &SaveManager::lifeCount);
  t.Field("score", &SaveManager::score);
  t.Field("checkPoint", &SaveManager::checkPoint);
  t.Field("potCollected", &SaveManager::potCollected);
  t.Field("projectileNo", &SaveManager::projectileNo);
  t.Field("ringCount", &SaveManager::ringCount);
}

void SaveManager::Start() {
  auto record = SaveData::LoadGame();
  // With no stored record, the values the fields hold now become the first save.
  if (!record) {
    SaveData::SaveGame(*this);
    return;
  }
  data_ = *record;
  CopyFrom(data_);
}

GameData SaveManager::Record() const {
  // Filled by position, so this order must stay in step with GameData.
  return {stageNo, levelNo, lifeCount, score, checkPoint, potCollected, projectileNo, ringCount};
}

void SaveManager::CopyFrom(const GameData& record) {
  stageNo = record.stageNo;
  levelNo = record.levelNo;
  lifeCount = record.lifeCount;
  score = record.score;
  checkPoint = record.checkPoint;
  potCollected = record.potCollected;
  projectileNo = record.projectileNo;
  ringCount = record.ringCount;
}

// Changes only the working copy and the run's ring count; nothing reaches the disk until SaveGame
// is called. The score is carried over.
void SaveManager::StartStage(int stage) {
  stageNo = stage;
  levelNo = 1;
  lifeCount = kNewGameLives;
  checkPoint = 0;
  potCollected = 0;
  projectileNo = WeaponNumber(Weapon::None);
  ringCount = 0;
  Run().flags.ringCount = 0;  // the count lives in the run state too
}

}  // namespace game
