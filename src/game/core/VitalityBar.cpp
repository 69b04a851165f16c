/*
 * Shows one step of a meter by comparing the run's vitality with a number parsed from the object's
 * name.
 */
#include "game/core/VitalityBar.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/NumberText.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"

namespace game {

void VitalityBar::Fields(eng::FieldTable<VitalityBar>& t) {
  t.Field("litSprite", &VitalityBar::litSprite);
  t.Field("unlitSprite", &VitalityBar::unlitSprite);
}

void VitalityBar::Start() {
  eng::GameObject& self = gameObject();
  image = self.Get<eng::Image>();
  auto parsed = eng::ParseInt(self.name());
  if (!image) eng::LogLevelDataError("vitality segment \"" + self.name() + "\": needs an Image");
  if (!parsed || *parsed < 1) {
    eng::LogLevelDataError("vitality segment \"" + self.name() +
                           "\": the object's name must be its segment number, 1 or more");
    // Without a usable number the segment stays out of the meter instead of lighting at a wrong
    // count.
    setEnabled(false);
    return;
  }
  number = *parsed;
  // Remembered before Update can put unlitSprite on the image, or the lit look would be lost.
  if (image && !litSprite) litSprite = image->sprite;
}

void VitalityBar::Update() {
  if (!image) return;
  // With a vitality of 5, segments 1 to 5 are lit and 6 is dark.
  bool lit = Run().vitalityCount >= number;
  if (unlitSprite) {
    image->sprite = lit ? litSprite : unlitSprite;
    image->setEnabled(true);
  } else {
    image->setEnabled(lit);
  }
}

}  // namespace game
