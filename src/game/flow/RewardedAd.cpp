#include "game/flow/RewardedAd.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/core/Tags.h"
#include "monetization/AppCoreData.h"
#include "monetization/MonetizationManager.h"

namespace game {

void RewardedAd::Fields(eng::FieldTable<RewardedAd>& t) {
  t.Field("notice", &RewardedAd::notice);
  t.Handler("ShowAd", &RewardedAd::ShowAd);
  t.Handler("No", &RewardedAd::No);
}

void RewardedAd::Start() {
  currentStage = SaveData::LoadGame().value_or(GameData{}).stageNo;
  save = gameObject().Get<SaveManager>();
  if (notice) notice->SetActive(false);
  if (!save)
    eng::LogLevelDataError("RewardedAd \"" + gameObject().name() +
                           "\": no SaveManager on the same object; the buttons cannot save");
}

void RewardedAd::ShowAd() {
  // Without a network or with ads off the manager would quietly do nothing: say so instead.
  const bool possible = TavroMonetization::MonetizationManager::Instance() &&
                        TavroMonetization::MonetizationManager::CheckInternetConnection() &&
                        TavroMonetization::Config::AppCoreData::IsAdsShow();
  if (notice) notice->SetActive(!possible);
  if (!possible) return;
  // The close may come from the ad network's thread: the reward touches the save file and the
  // scene, so it runs on the main thread.
  eng::Ref<RewardedAd> self = eng::MakeRef(this);
  TavroMonetization::MonetizationManager::ShowRewardVideoAd({}, [self](bool earned) {
    if (!earned) return;
    eng::MainQueue().Post([self] {
      if (RewardedAd* ad = self.get()) ad->StartSequence("RewardPlayer", ad->RewardPlayer());
    });
  });
}

eng::Sequence RewardedAd::RewardPlayer() {
  if (!save) co_return;
  save->lifeCount = 2;
  SaveData::SaveGame(*save);
  gameObject().world().LoadSceneAsync(std::string(scenes::kSceneLoader));
  co_await eng::WaitFrame{};
}

void RewardedAd::No() {
  if (!save) return;
  // The first level of the stage before, with the score kept.
  save->StartStage(currentStage < 2 ? 1 : currentStage - 1);
  SaveData::SaveGame(*save);
  gameObject().world().LoadSceneAsync(std::string(scenes::kSceneLoader));
}

}  // namespace game
