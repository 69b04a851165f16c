/*
 * Runs the bonus stage from a short still phase to the return to the level. Start looks up the
 * camera, player and save holder and starts the timers; Update then does nothing until
 * ReleasePlatform sets its flag. From there each frame lifts the platform and compares the
 * player's height with the camera's, and the first fall stores the score and starts ExitStage,
 * which picks the scene from the save file.
 */
#include "game/flow/BonusStage.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/core/SaveManager.h"
#include "game/core/Tags.h"
#include "game/flow/SceneLoader.h"

namespace game {

void BonusStage::Fields(eng::FieldTable<BonusStage>& t) {
  t.Field("platform", &BonusStage::platform);
  t.Field("banner", &BonusStage::banner);
  t.Field("bannerSeconds", &BonusStage::bannerSeconds);
}

void BonusStage::Start() {
  eng::World& world = gameObject().world();
  const std::string& name = gameObject().name();
  eng::Camera* camera = eng::Camera::main();
  cam = eng::MakeRef(camera ? &camera->gameObject() : nullptr);
  if (!cam) eng::LogError("BonusStage \"" + name + "\": no main camera; the stage never ends");
  player = eng::MakeRef(world.FindWithTag(tags::kPlayer));
  if (!player)
    eng::LogError("BonusStage \"" + name + "\": no object tagged \"Player\"; the stage never ends");
  if (!platform) eng::LogError("BonusStage \"" + name + "\": no platform; nothing rises");
  exitBonusStage = false;
  releasePlatform = false;
  StartSequence("ReleasePlatform", ReleasePlatform());
  if (banner) StartSequence("HideBanner", HideBanner());
  eng::GameObject* canvas = world.FindByName(names::kCanvas);
  save = canvas ? canvas->Get<SaveManager>() : nullptr;
  if (!save)
    eng::LogError("BonusStage \"" + name +
                  "\": no SaveManager on an object named \"Canvas\"; the score "
                  "of the stage is not saved");
  // A key entrance tests this same flag, so back in the level it stays closed until the flag is
  // set again.
  Run().flags.enableBonusStage = false;
}

eng::Sequence BonusStage::ReleasePlatform() {
  co_await eng::WaitSeconds(kReleaseDelay);
  releasePlatform = true;
}

eng::Sequence BonusStage::HideBanner() {
  co_await eng::WaitSeconds(bannerSeconds);
  if (banner) banner->SetActive(false);
}

void BonusStage::Update() {
  if (!releasePlatform) return;
  MovePlatform();
  CheckPlayer();
}

void BonusStage::MovePlatform() {
  if (!platform) return;
  if (!detached_) {
    // Done once, on the first moving frame: a parent's movement no longer adds to the rise.
    platform->SetParent(nullptr, true);
    detached_ = true;
  }
  platform->Translate({0, kRiseSpeed * eng::Time::deltaTime()});
}

void BonusStage::CheckPlayer() {
  if (exitBonusStage || !player || !cam) return;
  // With the camera at y 4 the stage goes on while the player is at 2.5 or higher.
  if (player->position().y >= cam->position().y - kFallBelowCamera) return;
  // Only score and rings are overwritten, so the checkpoint number the entrance saved survives.
  // Without a holder the exit still runs.
  if (save) {
    save->score = Run().score;
    save->ringCount = Run().flags.ringCount;  // the level reads them back when it starts again
    SaveData::SaveGame(*save);
  }
  StartSequence("ExitStage", ExitStage());
  // Latches the exit: the save and the sequence happen once, although the player stays below the
  // limit during the delay.
  exitBonusStage = true;
}

eng::Sequence BonusStage::ExitStage() {
  co_await eng::WaitSeconds(kExitDelay);
  eng::World& world = gameObject().world();
  // The level comes from the file, not from the holder, so the return works even when this scene
  // has no SaveManager.
  auto record = SaveData::LoadGame();
  if (!record) {
    eng::LogError("Bonus stage: there is no save file to return by; back to the main menu");
    world.LoadSceneAsync(std::string(scenes::kEntry));
    co_return;
  }
  world.LoadSceneAsync(SceneLoader::LevelName(record->stageNo, record->levelNo));
}

const char* BonusStage::StateName() const {
  if (exitBonusStage) return "exiting";
  return releasePlatform ? "rising" : "still";
}

}  // namespace game
