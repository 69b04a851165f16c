#pragma once
// The control layout screen ("Settings"): the four touch buttons are dragged to new places and
// given an opacity with the slider, then saved to the preferences, where the touch controls of
// every level read them. It also resets to the default layout, asks before leaving with unsaved
// changes, shows a short notice after saving, and holds the keyboard help and privacy panels.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/ui/Ui.h"

namespace game {

class SettingsManager : public eng::Behaviour {
 public:
  eng::Ref<eng::Slider> slider;     // button opacity in percent
  eng::Ref<eng::Text> sliderValue;  // shows the slider value; its text is what gets stored
  eng::Ref<eng::RectTransform> jumpButton;
  eng::Ref<eng::RectTransform> shootButton;
  eng::Ref<eng::RectTransform> dirRight;
  eng::Ref<eng::RectTransform> dirLeft;
  eng::Ref<eng::GameObject> saveWarning;  // asks before leaving with unsaved changes
  eng::Ref<eng::GameObject> savedText;    // the notice shown after saving
  eng::Ref<eng::GameObject> keybordPanel;
  eng::Ref<eng::GameObject> privacy;

  // "Nothing on the screen differs from what is stored" is the run state's flags.settingsSaved
  // (RunState.h), set on every start.

  // Read: "IsTouchWork" (absent: 1) is 1. Write: stores 1 or 0.
  static bool IsTouchWork();
  static void SetIsTouchWork(bool value);

  static constexpr float kDefaultOpacity = 60;
  static constexpr double kSavedTextSeconds = 1;

  static void Fields(eng::FieldTable<SettingsManager>& t);
  void Start() override;
  void Update() override;

  void Save();
  void ResetSettings();
  void Back();
  // Escape, the back key or the pad's B.
  void BackKey();
  void BackYes();
  void BackNo();
  void KeybordButton(bool value);
  void Privacy();
  void YesAd();
  void NoAd();
  void ShowPolicy();

  int buttonDefaultForTests() const { return buttonDefault; }

 private:
  eng::Sequence ShowSavedText();
  void PlaceDefaultLayout();
  void ShowSliderValue();
  static void Show(eng::GameObject* o, bool show) {
    if (o) o->SetActive(show);
  }

  int buttonDefault = 0;
  float sliderStartValue = kDefaultOpacity;
  float shownValue_ = -1;  // the slider value the label was last written for
};

}  // namespace game
