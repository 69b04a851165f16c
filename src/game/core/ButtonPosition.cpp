/*
 * Sets up one touch button when it starts: where it sits, how large it is and how opaque. Start
 * finds the button's own transform and image, picks the first role flag that is set, and takes the
 * position from the preferences or the default layout. FingerSize then fits the size to the
 * screen, and OpacityPercent turns the stored text into the image's alpha.
 */
#include "game/core/ButtonPosition.h"

#include <algorithm>

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/DisplayMetrics.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/Preferences.h"

namespace game {

void ButtonPosition::Fields(eng::FieldTable<ButtonPosition>& t) {
  t.Field("jumpButton", &ButtonPosition::jumpButton);
  t.Field("shootButton", &ButtonPosition::shootButton);
  t.Field("dirRight", &ButtonPosition::dirRight);
  t.Field("dirLeft", &ButtonPosition::dirLeft);
}

float ButtonPosition::OpacityPercent(const std::string& text) {
  // Parsed without the device's locale, so "37.5" means the same everywhere, and never throws.
  return eng::ParseFloat(text).value_or(kDefaultOpacityPercent);
}

eng::Vec2 ButtonPosition::FingerSize(eng::Vec2 size, float millimetresPerUnit) {
  float longer = std::max(size.x, size.y);
  // Written as negated comparisons so that NaN is turned away along with zero and negative values,
  // which also keeps the division below from dividing by zero.
  if (!(millimetresPerUnit > 0) || !(longer > 0)) return size;
  float across = longer * millimetresPerUnit;
  // At 0.1 mm per unit an 80 by 40 button is 8 mm across, is raised to 9, and becomes 90 by 45.
  // Both sides share one factor, so the shape is kept.
  float wanted = eng::Clamp(across, kMinMillimetres, kMaxMillimetres);
  return size * (wanted / across);
}

void ButtonPosition::Start() {
  image = gameObject().Get<eng::Image>();
  transform = gameObject().Get<eng::RectTransform>();
  // Start carries on after the report: placing needs only the transform and opacity only the
  // image, so either works without the other.
  if (!transform || !image)
    eng::LogLevelDataError("touch button \"" + gameObject().name() + "\": ButtonPosition needs " +
                           (transform ? "an Image" : "a RectTransform") + " on the same object");

  struct Role {
    bool set;
    const char* keyX;
    const char* keyY;
    eng::Vec2 defaultPosition;
  };
  const Role roles[] = {{jumpButton, "jumpPosX", "jumpPosY", kDefaultJump},
                        {shootButton, "shootPosX", "shootPosY", kDefaultShoot},
                        {dirRight, "dirRightX", "dirRightY", kDefaultRight},
                        {dirLeft, "dirLeftX", "dirLeftY", kDefaultLeft}};
  eng::Preferences& prefs = eng::Prefs();
  // One flag covers the whole layout. Once it is set, a coordinate missing from the preferences
  // reads as 0, not as the default position.
  bool stored = prefs.GetInt("buttonDefault", 0) != 0;
  for (const Role& role : roles) {
    if (!role.set) continue;
    eng::Vec2 p = stored ? eng::Vec2{prefs.GetFloat(role.keyX, 0), prefs.GetFloat(role.keyY, 0)}
                         : role.defaultPosition;
    if (transform) {
      transform->setAnchoredPosition(p);
      transform->sizeDelta = FingerSize(transform->sizeDelta, eng::UiMillimetres());
    }
    break;
  }

  if (image) {
    float percent = OpacityPercent(prefs.GetString("sliderValue", "60"));
    eng::Color c = image->color;
    // The parsed percentage has no limits of its own, so it is clamped here: 60 gives 0.6 and 150
    // gives 1.
    c.a = eng::Clamp01(percent / 100.0f);
    image->setColor(c);
  }
}

}  // namespace game
