#include "game/GameRegistry.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/ButtonPosition.h"
#include "game/core/CameraTarget.h"
#include "game/core/Controller2D.h"
#include "game/core/Controls.h"
#include "game/core/FireNameCheck.h"
#include "game/core/Hammer.h"
#include "game/core/PlayerController.h"
#include "game/core/Projectile.h"
#include "game/core/Touchable.h"
#include "game/core/ValueText.h"
#include "game/core/VitalityBar.h"
#include "game/world/Eggplant.h"
#include "game/world/Fruits.h"
#include "game/world/Milk.h"
// Eggs, collectibles, moving platforms, hazards.
#include "game/world/Boulder.h"
#include "game/world/Egg.h"
#include "game/world/EggSpawn.h"
#include "game/world/ExtraLife.h"
#include "game/world/Fairy.h"
#include "game/world/Flower.h"
#include "game/world/HiddenPot.h"
#include "game/world/Icicle.h"
#include "game/world/Jumper.h"
#include "game/world/Key.h"
#include "game/world/MovingPlatform.h"
#include "game/world/PlatformCreator.h"
#include "game/world/Pot.h"
#include "game/world/Ring.h"
#include "game/world/WaterSplash.h"
// Level flow, menus and sound.
#include "game/core/SaveManager.h"
#include "game/enemies/EnemyRegistry.h"
#include "game/flow/BonusStage.h"
#include "game/flow/BonusTrigger.h"
#include "game/flow/Checkpoint.h"
#include "game/flow/CheckpointManager.h"
#include "game/flow/ControllerManager.h"
#include "game/flow/EndScene.h"
#include "game/flow/IntAd.h"
#include "game/flow/LifecycleHandler.h"
#include "game/flow/OutroManager.h"
#include "game/flow/RewardedAd.h"
#include "game/flow/SceneLoader.h"
#include "game/ui/AssistPage.h"
#include "game/ui/BackKey.h"
#include "game/ui/DisplaySettings.h"
#include "game/ui/DragButtonHover.h"
#include "game/ui/Entry.h"
#include "game/ui/PlayPause.h"
#include "game/ui/RemapPage.h"
#include "game/ui/SceneLink.h"
#include "game/ui/SettingsManager.h"
#include "game/ui/SettingsPages.h"
#include "game/ui/SoundButton.h"
#include "game/ui/UiSlide.h"
#include "game/world/SoundManager.h"

namespace game {

void RegisterGameComponents() {
  static bool registered = false;  // once per program, however many tests ask for it
  if (registered) return;
  registered = true;
  auto& r = eng::ComponentRegistry::Get();
  r.Register<Controller2D>("Controller2D");
  r.Register<PlayerController>("PlayerController");
  r.Register<Controls>("Controls");
  r.Register<ButtonPosition>("ButtonPosition");
  r.Register<CameraTarget>("CameraTarget");
  r.Register<VitalityBar>("VitalityBar");
  r.Register<ValueText>("ValueText");
  r.Register<Projectile>("Projectile");
  r.Register<Hammer>("Hammer");
  r.Register<Touchable>("Touchable");  // contact rules beside another behaviour
  r.Register<FireNameCheck>("FireNameCheck");
  r.Register<Fruits>("Fruits");
  r.Register<Milk>("Milk");
  r.Register<Eggplant>("Eggplant");

  // Eggs, collectibles, moving platforms, hazards.
  r.Register<Egg>("Egg");
  r.Register<EggSpawn>("EggSpawn");
  r.Register<Fairy>("Fairy");
  r.Register<Flower>("Flower");
  r.Register<Key>("Key");
  r.Register<ExtraLife>("ExtraLife");
  r.Register<Ring>("Ring");
  r.Register<Pot>("Pot");
  r.Register<HiddenPot>("HiddenPot");
  r.Register<MovingPlatform>("MovingPlatform");
  r.Register<PlatformCreator>("PlatformCreator");
  r.Register<Icicle>("Icicle");
  r.Register<Boulder>("Boulder");
  r.Register<Jumper>("Jumper");
  r.Register<WaterSplash>("WaterSplash");

  // Level flow, menus and sound.
  r.Register<SaveManager>("SaveManager");
  r.Register<SceneLoader>("SceneLoader");
  r.Register<Checkpoint>("Checkpoint");
  r.Register<CheckpointManager>("CheckpointManager");
  r.Register<ControllerManager>("ControllerManager");
  r.Register<EndScene>("EndScene");
  r.Register<RewardedAd>("RewardedAd");
  r.Register<Entry>("Entry");
  r.Register<PlayPause>("PlayPause");
  r.Register<SoundManager>("SoundManager");
  r.Register<SoundButton>("SoundButton");
  r.Register<UiSlide>("UiSlide");
  r.Register<SceneLink>("SceneLink");
  r.Register<SettingsManager>("SettingsManager");
  r.Register<SettingsPages>("SettingsPages");
  r.Register<DragButtonHover>("DragButtonHover");
  r.Register<RemapPage>("RemapPage");
  r.Register<DisplaySettings>("DisplaySettings");
  r.Register<AssistPage>("AssistPage");
  RegisterEnemyComponents();
  r.Register<IntAd>("IntAd");
  // Bonus stage and outro.
  r.Register<BonusTrigger>("BonusTrigger");
  r.Register<BonusStage>("BonusStage");
  r.Register<OutroManager>("OutroManager");
  r.Register<BackKey>("BackKey");
  r.Register<Panel>("Panel");
  LifecycleHandler::Install(&PlayPause::PauseForBackground);
}

}  // namespace game
