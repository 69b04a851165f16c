#pragma once
// The sound and screen page of the settings screen: music and effects volume, the sound switch,
// when the touch buttons show, fullscreen, crisp (whole-number) scaling and the ghost. Every change
// is stored in the preferences and applied at once.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"
#include "game/core/RunState.h"
#include "game/core/TouchButtons.h"

namespace game {

class DisplaySettings : public eng::Behaviour {
 public:
  eng::Ref<eng::Slider> music;    // percent
  eng::Ref<eng::Slider> effects;  // percent
  eng::Ref<eng::Text> musicValue;
  eng::Ref<eng::Text> effectsValue;
  eng::Ref<eng::Text> soundText;
  eng::Ref<eng::Text> touchModeText;
  eng::Ref<eng::Text> fullscreenText;
  eng::Ref<eng::Text> integerScaleText;
  eng::Ref<eng::Text> ghostText;

  // When the touch buttons of a level show (TouchButtons.h).
  using TouchMode = TouchButtons::Mode;

  static void Fields(eng::FieldTable<DisplaySettings>& t);
  void Start() override;
  void Update() override;

  void MusicChanged();
  void EffectsChanged();
  void ToggleSound();
  void CycleTouchMode();
  void ToggleFullscreen();
  void ToggleIntegerScale();
  // The ghost of the best clear in later attempts (Ghosts::Enabled).
  void ToggleGhost();

 private:
  void Refresh();
  bool fullscreenShown_ = false;
};

}  // namespace game
