#include "game/core/ButtonPosition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/Preferences.h"
#include "engine/render/DisplayMetrics.h"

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

void ButtonPosition::KeepOnScreen(eng::RectTransform& button, eng::Vec2 fallback) {
  eng::Vec2 p = button.anchoredPosition;
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = fallback;
  // First within reach of the canvas, so the shift below is not lost in a huge number's rounding.
  constexpr float kReach = 4 * eng::kCanvasWidth;
  p = {eng::Clamp(p.x, -kReach, kReach), eng::Clamp(p.y, -kReach, kReach)};
  button.setAnchoredPosition(p);
  // The button's point (its pivot) on the screen: at worst half of it shows at an edge, where a
  // finger still finds it, and a place at an edge, as the default layout may have, stays as it is.
  const eng::Vec2 at = button.screenPosition();
  p.x += eng::Clamp(at.x, 0, float(eng::kCanvasWidth)) - at.x;
  p.y += eng::Clamp(at.y, 0, float(eng::kCanvasHeight)) - at.y;
  if (p != button.anchoredPosition) {
    eng::LogInfo("touch layout: \"" + button.gameObject().name() +
                 "\" was stored off the screen; it is kept on it");
    button.setAnchoredPosition(p);
  }
}

void ButtonPosition::Start() {
  image = gameObject().Get<eng::Image>();
  transform = gameObject().Get<eng::RectTransform>();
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
  bool stored = prefs.GetInt("buttonDefault", 0) != 0;
  for (const Role& role : roles) {
    if (!role.set) continue;
    eng::Vec2 p = stored ? eng::Vec2{prefs.GetFloat(role.keyX, 0), prefs.GetFloat(role.keyY, 0)}
                         : role.defaultPosition;
    if (transform) {
      transform->setAnchoredPosition(p);
      transform->sizeDelta = FingerSize(transform->sizeDelta, eng::UiMillimetres());
      if (stored) KeepOnScreen(*transform, role.defaultPosition);
    }
    break;
  }

  if (image) {
    float percent = OpacityPercent(prefs.GetString("sliderValue", "60"));
    eng::Color c = image->color;
    c.a = eng::Clamp01(percent / 100.0f);
    image->setColor(c);
  }
}

}  // namespace game
