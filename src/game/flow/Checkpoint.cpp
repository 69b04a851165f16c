#include "game/flow/Checkpoint.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Preferences.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/Records.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/core/Tags.h"

namespace game {

void Checkpoint::Fields(eng::FieldTable<Checkpoint>& t) {
  t.Field("checkPointNo", &Checkpoint::checkPointNo);
  t.Field("exit", &Checkpoint::exit);
  t.Field("disableSprite", &Checkpoint::disableSprite);
  t.Field("levelClearedClip", &Checkpoint::levelClearedClip);
}

void Checkpoint::Start() {
  eng::World& world = gameObject().world();
  eng::GameObject* canvas = world.FindByName(names::kCanvas);
  save = canvas ? canvas->Get<SaveManager>() : nullptr;
  source = gameObject().Get<eng::AudioSource>();
  playerMask_ = world.GetMask({layers::kPlayer});
  checkPointSaved = false;
}

void Checkpoint::Update() {
  if (checkPointSaved) return;
  eng::RaycastHit2D hit = eng::Physics2D::Raycast(gameObject().position(), {0, 1}, 10, playerMask_);
  if (!hit) return;
  StoreProgress();
  if (exit) EndLevel();
  if (disableSprite) StartSequence("DisableSprite", DisableSprite(eng::MakeRef(hit.gameObject())));
  checkPointSaved = true;
}

void Checkpoint::StoreProgress() {
  // Without the save holder only the saving is skipped: the level still ends and the tally
  // follows. Said once, when it matters.
  RunState& run = Run();
  if (!save) {
    eng::LogLevelDataError("Checkpoint \"" + gameObject().name() +
                           "\": no SaveManager on an object named \"Canvas\"; progress is "
                           "not saved");
    return;
  }
  save->checkPoint = checkPointNo;
  save->projectileNo = WeaponNumber(run.projectileNo);
  save->lifeCount = run.lifeCount;
  save->ringCount = run.flags.ringCount;
  SaveData::SaveGame(*save);
  if (!exit) {
    save->score = run.score;
    SaveData::SaveGame(*save);
  }
}

void Checkpoint::EndLevel() {
  RunState& run = Run();
  eng::World& world = gameObject().world();
  run.levelCleared = true;
  if (save) {
    save->levelNo += 1;
    save->potCollected = 0;
  }
  // The tally counts this bonus up again from the preferences.
  eng::Prefs().SetInt("vitalityCount", run.vitalityCount);
  // On disk now, not within the second the preferences otherwise take: the tally that follows
  // counts from it, and a run ended during the tally comes back to the same bonus.
  eng::Prefs().Save();
  if (world.FindByName(names::kEggplant)) run.score = eng::AddClamped(run.score, kEggplantBonus);
  int perUnit = run.flags.potCollected ? kVitalityBonusWithPot : kVitalityBonus;
  if (save) save->score = eng::AddClamped(run.score, 1LL * run.vitalityCount * perUnit);
  if (eng::GameObject* music = world.FindByName(names::kSoundManager)) {
    if (source && levelClearedClip) source->PlayOneShot(levelClearedClip);
    world.Destroy(music);
  }
  if (save) SaveData::SaveGame(*save);
  Records::Cleared(world.sceneName(), save ? save->score : Run().score);
  OfferRatePrompt();
  StartSequence("LoadScene", LoadScene());
}

eng::Sequence Checkpoint::LoadScene() {
  co_await eng::WaitSeconds(4);
  gameObject().world().LoadSceneAsync(std::string(scenes::kEndScene));
}

eng::Sequence Checkpoint::DisableSprite(eng::Ref<eng::GameObject> hit) {
  co_await eng::WaitSeconds(0.4f);
  // The object may have been destroyed during the wait, so the reference is tested again.
  if (!hit) co_return;
  if (auto* sprite = hit->Get<eng::SpriteRenderer>()) sprite->setEnabled(false);
}

}  // namespace game
