#pragma once
// The sound on/off button: switches the global volume between 1 and 0. Its picture follows the
// volume every frame, and a press reads the picture, so several sound buttons stay in step. The
// choice is not stored: every launch starts with sound on.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Ui.h"

namespace game {

class SoundButton : public eng::Behaviour {
 public:
  const eng::Sprite* soundOnSprite = nullptr;
  const eng::Sprite* soundOffSprite = nullptr;
  const eng::Sprite* soundOnPressed = nullptr;
  const eng::Sprite* soundOffPressed = nullptr;

  static void Fields(eng::FieldTable<SoundButton>& t);
  void Start() override;
  void Update() override;

  void Sound();

 private:
  eng::Button* button = nullptr;
  eng::Image* image = nullptr;
};

}  // namespace game
