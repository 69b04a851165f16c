/*
 * Opens the way to the bonus stage by one of two routes, chosen by keyTrigger. The trigger
 * callbacks only record contact, in canLoad for a key entrance and in duration for a timed one;
 * Update reads these, shows the platform and starts the matching load sequence. Both sequences
 * wait, fill the save holder and end in LoadBonusStage, which needs that holder.
 */
#include "game/flow/BonusTrigger.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/core/Tags.h"
#include "game/flow/CheckpointManager.h"

namespace game {

void BonusTrigger::Fields(eng::FieldTable<BonusTrigger>& t) {
  t.Field("keyTrigger", &BonusTrigger::keyTrigger);
  t.Field("checkPointNo", &BonusTrigger::checkPointNo);
  t.Field("platform", &BonusTrigger::platform);
  t.Field("soundManager", &BonusTrigger::soundManager);
}

void BonusTrigger::Start() {
  source = gameObject().Get<eng::AudioSource>();
  if (source)
    source->setEnabled(false);
  else if (!keyTrigger)
    eng::LogError("BonusTrigger \"" + gameObject().name() +
                  "\": no AudioSource; the entrance opens without its sound");
  eng::GameObject* canvas = gameObject().world().FindByName(names::kCanvas);
  save = canvas ? canvas->Get<SaveManager>() : nullptr;
  if (!save)
    eng::LogError("BonusTrigger \"" + gameObject().name() +
                  "\": no SaveManager on an object named \"Canvas\"; the entrance "
                  "does not lead to the bonus stage");
  if (CheckpointManager::SlotOf(checkPointNo) < 0) {
    // The save would send the player back to a start point the level does not have.
    eng::LogLevelDataField(*this, "checkPointNo", eng::IntToText(checkPointNo),
                           "no checkpoint has that number (0, 2, 3 or 4); using 0");
    // The number is replaced here, before a load sequence can copy it into the save.
    checkPointNo = 0;
  }
  loadScene = false;
  duration = kStandTime;
  if (platform) platform->SetActive(false);
  canLoad = true;
}

void BonusTrigger::OnTriggerEnter(eng::Collider& other) {
  // False means touched. The mark outlasts leaving the trigger, so a touch made before the key is
  // taken counts as soon as the key is.
  if (keyTrigger && other.gameObject().tag() == tags::kPlayer) canLoad = false;
}

void BonusTrigger::OnTriggerStay(eng::Collider& other) {
  const std::string& tag = other.gameObject().tag();
  if (tag == tags::kPlayer)
    duration -= eng::Time::deltaTime();
  else if (tag == tags::kProjectile)
    gameObject().world().Destroy(&other.gameObject());  // nothing thrown passes the entrance
}

void BonusTrigger::OnTriggerExit(eng::Collider& other) {
  // The standing time must be unbroken: leaving after 1.5 seconds puts the full 2 back.
  if (other.gameObject().tag() == tags::kPlayer) duration = kStandTime;
}

void BonusTrigger::Update() {
  if (keyTrigger) {
    if (!Run().flags.enableBonusStage) return;
    ShowPlatform();
    if (!canLoad) {
      StartSequence("LoadSceneKey", LoadSceneKey());
      // Set back at once, or the next frame would start the sequence again.
      canLoad = true;
    }
    return;
  }
  if (duration > 0) return;
  ShowPlatform();
  // Duration can stay at or below zero for many frames; this latch lets the sound and the load
  // start only once.
  if (loadScene) return;
  if (soundManager) soundManager->SetActive(false);
  if (source) source->setEnabled(true);
  StartSequence("LoadScene", LoadScene());
  loadScene = true;
}

void BonusTrigger::ShowPlatform() {
  if (platform && !platform->activeSelf()) platform->SetActive(true);
}

eng::Sequence BonusTrigger::LoadScene() {
  loading_ = true;
  co_await eng::WaitSeconds(kTimedLoadDelay);
  // Without a holder the scene never loads, though the platform has appeared and the state stays
  // "loading".
  if (!save) co_return;
  save->checkPoint = checkPointNo;
  // Read after the wait, so lives, rings or score changed during those 3 seconds are still saved.
  save->projectileNo = WeaponNumber(Run().projectileNo);
  save->lifeCount = Run().lifeCount;
  save->ringCount = Run().flags.ringCount;
  save->score = Run().score;
  LoadBonusStage();
}

eng::Sequence BonusTrigger::LoadSceneKey() {
  loading_ = true;
  co_await eng::WaitSeconds(kKeyLoadDelay);
  if (!save) co_return;
  // Weapon, lives and rings stay as the holder has them (scene start or last checkpoint).
  save->checkPoint = checkPointNo;
  save->score = Run().score;
  LoadBonusStage();
}

void BonusTrigger::LoadBonusStage() {
  // Saved before the scene change because the bonus stage reads this file to find the level to
  // return to.
  SaveData::SaveGame(*save);
  gameObject().world().LoadSceneAsync(std::string(scenes::kBonusStage));
}

const char* BonusTrigger::StateName() const {
  if (loading_) return "loading";
  // Once open, a timed entrance is already loading, since Update starts the sequence in the same
  // frame that it finds the time used up.
  if (keyTrigger) return Run().flags.enableBonusStage ? "open" : "closed";
  return duration <= 0 ? "open" : "closed";
}

}  // namespace game
