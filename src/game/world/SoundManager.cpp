#include "game/world/SoundManager.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "game/core/RunState.h"

namespace game {

void SoundManager::Fields(eng::FieldTable<SoundManager>& t) {
  t.Field("introSource", &SoundManager::introSource);
  t.Field("themeSource", &SoundManager::themeSource);
}

void SoundManager::Start() {
  if (introSource) introSource->setEnabled(true);
  if (themeSource) themeSource->setEnabled(false);
  CueTheme();
}

void SoundManager::CueTheme() {
  // The theme is enabled the frame after the intro ends; cued now, it already sounds from the
  // intro's last sample, not a mixer buffer and a frame later.
  if (introSource && themeSource && introSource->isPlaying() && !themeSource->cued())
    themeSource->PlayAfter(*introSource);
}

void SoundManager::Update() {
  if (!Run().flags.protectPlayer && introSource && themeSource) {
    if (introSource->isPlaying()) {
      themeSource->setEnabled(false);
      CueTheme();  // again after the fairy's tune, which restarts the intro
    } else {
      introSource->setEnabled(false);
      themeSource->setEnabled(true);
    }
  }
  if (Run().isDead) gameObject().world().Destroy(&gameObject());
}

}  // namespace game
