#include "game/flow/Checkpoint.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Preferences.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"
#include "game/flow/Records.h"
#include "game/flow/SaveData.h"
#include "game/flow/SaveManager.h"

namespace game {

void Checkpoint::Fields(eng::FieldTable<Checkpoint>& t) {
  t.Field("checkPointNo", &Checkpoint::checkPointNo);
  t.Field("exit", &Checkpoint::exit);
  t.Field("disableSprite", &Checkpoint::disableSprite);
  t.Field("levelClearedClip", &Checkpoint::levelClearedClip);
}

void Checkpoint::Start() {
  eng::World& world = gameObject().world();
  eng::GameObject* canvas = world.FindByName("Canvas");
  save = canvas ? canvas->Get<SaveManager>() : nullptr;
  source = gameObject().Get<eng::AudioSource>();
  playerMask_ = world.GetMask({"Player"});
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
  if (!save) {
    eng::LogLevelDataError("Checkpoint \"" + gameObject().name() +
                           "\": no SaveManager on an object named \"Canvas\"; progress is "
                           "not saved");
    return;
  }
  save->checkPoint = checkPointNo;
  save->projectileNo = WeaponNumber(Run().projectileNo);
  save->lifeCount = Run().lifeCount;
  save->ringCount = Run().flags.ringCount;
  SaveData::SaveGame(*save);
  if (!exit) {
    save->score = Run().score;
    SaveData::SaveGame(*save);
  }
}

void Checkpoint::EndLevel() {
  eng::World& world = gameObject().world();
  Run().levelCleared = true;
  if (save) {
    save->levelNo += 1;
    save->potCollected = 0;
  }
  // The tally counts this bonus up again from the preferences.
  eng::Prefs().SetInt("vitalityCount", Run().vitalityCount);
  if (world.FindByName("Eggplant")) Run().score = eng::AddClamped(Run().score, kEggplantBonus);
  int perUnit = Run().flags.potCollected ? kVitalityBonusWithPot : kVitalityBonus;
  if (save) save->score = eng::AddClamped(Run().score, 1LL * Run().vitalityCount * perUnit);
  if (eng::GameObject* music = world.FindByName("SoundManager")) {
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
  gameObject().world().LoadSceneAsync("EndScene");
}

eng::Sequence Checkpoint::DisableSprite(eng::Ref<eng::GameObject> hit) {
  co_await eng::WaitSeconds(0.4f);
  if (!hit) co_return;
  if (auto* sprite = hit->Get<eng::SpriteRenderer>()) sprite->setEnabled(false);
}

}  // namespace game
