#include "game/flow/RewardedAd.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "game/flow/SaveData.h"
#include "game/flow/SaveManager.h"
#include "game/world/Ring.h"

namespace game {

void RewardedAd::Fields(eng::FieldTable<RewardedAd>& t) {
  t.Handler("ShowAd", &RewardedAd::ShowAd);
  t.Handler("No", &RewardedAd::No);
}

void RewardedAd::Start() {
  currentStage = SaveData::LoadGame().value_or(GameData{}).stageNo;
  save = gameObject().Get<SaveManager>();
  if (!save)
    eng::LogLevelDataError("RewardedAd \"" + gameObject().name() +
                           "\": no SaveManager on the same object; the buttons cannot save");
}

void RewardedAd::ShowAd() {
  // The ad manager that plays rewarded videos comes later; until then nothing is rewarded.
  eng::LogInfo("Game over: rewarded videos are not available yet");
}

void RewardedAd::No() {
  if (!save) return;
  save->lifeCount = 2;
  save->stageNo = currentStage < 2 ? 1 : currentStage - 1;
  save->checkPoint = 0;
  save->potCollected = 0;
  save->projectileNo = 0;
  save->ringCount = 0;
  Ring::ringCount = 0;  // the count lives in the run state too
  save->levelNo = 1;
  SaveData::SaveGame(*save);
  gameObject().world().LoadSceneAsync("SceneLoader");
}

}  // namespace game
