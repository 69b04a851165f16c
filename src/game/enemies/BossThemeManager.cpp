/*
 * Casts a ray up from the object each frame until it meets the player, then switches once from
 * stage to fight: music, vitality drain and HUD all change in one call. enableSource records that
 * the switch has happened, while the source's own enabled flag tells whether the theme is still
 * on. Start must run first, since it fetches the source and builds the mask the ray uses.
 */
#include "game/enemies/BossThemeManager.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"

namespace game {

void BossThemeManager::Fields(eng::FieldTable<BossThemeManager>& t) {
  t.Field("soundManager", &BossThemeManager::soundManager);
}

void BossThemeManager::Start() {
  eng::GameObject& self = gameObject();
  enableSource = false;
  source = self.Get<eng::AudioSource>();
  if (source)
    source->setEnabled(false);  // no boss theme yet
  else
    eng::LogLevelDataError("BossThemeManager \"" + self.name() +
                           "\": has no audio source; the boss fight will be silent");
  if (!soundManager) {
    soundManager = eng::MakeRef(self.world().FindByName(names::kSoundManager));
    if (!soundManager)
      eng::LogLevelDataError("BossThemeManager: soundManager is not set and there is no \"" +
                             std::string(names::kSoundManager) + "\"; the stage music plays on");
  }
  playerMask_ = self.world().GetMask({layers::kPlayer});
  current_ = this;
}

void BossThemeManager::OnDestroy() {
  // A later instance may have taken current_ in its own Start, so an object clears the pointer
  // only while it is still the registered one.
  if (current_ == this) current_ = nullptr;
}

void BossThemeManager::Update() {
  if (!enableSource &&
      eng::Physics2D::Raycast(gameObject().position(), {0, 1}, kRayLength, playerMask_))
    SwitchToBossTheme();
  // Checked every frame: the theme stays off for as long as the player is dead.
  if (Run().isDead && source) source->setEnabled(false);
}

void BossThemeManager::SwitchToBossTheme() {
  if (soundManager) soundManager->SetActive(false);
  Run().decreaseVitality = false;
  Hide(names::kVitalityMeter);
  Hide(names::kLifeIcon);
  Hide(names::kScore);
  Run().flags.lockPlayer = false;
  if (source) source->setEnabled(true);
  enableSource = true;
}

void BossThemeManager::Hide(std::string_view name) {
  if (eng::GameObject* piece = gameObject().world().FindByName(name))
    piece->SetActive(false);
  else
    eng::LogLevelDataError("BossThemeManager: no \"" + std::string(name) + "\" in the HUD to hide");
}

BossThemeManager::Music BossThemeManager::music() const {
  // enableSource stays true after the player's death, so a disabled or missing source then reads
  // as Silent, not Stage.
  if (!enableSource) return Music::Stage;
  return source && source->enabled() ? Music::Boss : Music::Silent;
}

}  // namespace game
