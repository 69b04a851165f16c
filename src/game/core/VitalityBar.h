#pragma once
// One segment of the HUD vitality meter. Its object's name is its number ("1" … "16"); it lights
// while the player's vitality is at least that number. By default the image shows only while lit;
// with an `unlitSprite` it always shows, swapping between `litSprite` and `unlitSprite`.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Ui.h"

namespace game {

class VitalityBar : public eng::Behaviour {
 public:
  // --- level data (both optional) ---
  const eng::Sprite* litSprite = nullptr;  // defaults to the image's own sprite
  const eng::Sprite* unlitSprite = nullptr;

  static void Fields(eng::FieldTable<VitalityBar>& t);

  void Start() override;
  void Update() override;

  int segment() const { return number; }

 private:
  eng::Image* image = nullptr;
  int number = 0;
};

}  // namespace game
