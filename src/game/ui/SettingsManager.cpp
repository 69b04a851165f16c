/*
 * Loads, edits and stores the touch button layout and its opacity. Start fills the screen from the
 * preferences, Update keeps the label in step with the slider and notices a changed opacity, and
 * Save writes positions and label text back. The flag settingsSaved in the run state ties these
 * together: Back reads it to choose between leaving and asking first. The preference buttonDefault
 * decides whether the next Start uses the stored positions or the default layout.
 */
#include "game/ui/SettingsManager.h"

#include "monetization/AppCoreData.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/OsServices.h"
#include "engine/platform/Preferences.h"
#include "game/core/Bindings.h"
#include "game/core/ButtonPosition.h"
#include "game/core/RunState.h"
#include "game/ui/DragButtonHover.h"
#include "game/ui/RemapPage.h"
#include "monetization/AppCoreData.h"

namespace game {
namespace {

// The two preference names that hold one button's anchored position. PlaceStored and StorePlace
// take the same pair, so reading and writing cannot drift apart.
struct LayoutKeys {
  const char* x;
  const char* y;
};
constexpr LayoutKeys kJumpKeys{"jumpPosX", "jumpPosY"};
constexpr LayoutKeys kShootKeys{"shootPosX", "shootPosY"};
constexpr LayoutKeys kRightKeys{"dirRightX", "dirRightY"};
constexpr LayoutKeys kLeftKeys{"dirLeftX", "dirLeftY"};

void Place(eng::RectTransform* button, eng::Vec2 p) {
  if (button) button->setAnchoredPosition(p);
}

// A coordinate that was never stored reads as 0. The button is placed first because KeepOnScreen
// works on the button itself.
void PlaceStored(eng::RectTransform* button, LayoutKeys keys) {
  eng::Preferences& prefs = eng::Prefs();
  Place(button, {prefs.GetFloat(keys.x, 0), prefs.GetFloat(keys.y, 0)});
  if (button) ButtonPosition::KeepOnScreen(*button, {0, 0});
}

void StorePlace(const eng::RectTransform* button, LayoutKeys keys) {
  if (!button) return;
  eng::Prefs().SetFloat(keys.x, button->anchoredPosition.x);
  eng::Prefs().SetFloat(keys.y, button->anchoredPosition.y);
}

}  // namespace

void SettingsManager::Fields(eng::FieldTable<SettingsManager>& t) {
  t.Field("slider", &SettingsManager::slider);
  t.Field("sliderValue", &SettingsManager::sliderValue);
  t.Field("jumpButton", &SettingsManager::jumpButton);
  t.Field("shootButton", &SettingsManager::shootButton);
  t.Field("dirRight", &SettingsManager::dirRight);
  t.Field("dirLeft", &SettingsManager::dirLeft);
  t.Field("saveWarning", &SettingsManager::saveWarning);
  t.Field("savedText", &SettingsManager::savedText);
  t.Field("keybordPanel", &SettingsManager::keybordPanel);
  t.Field("privacy", &SettingsManager::privacy);
  t.Handler("Save", &SettingsManager::Save);
  t.Handler("ResetSettings", &SettingsManager::ResetSettings);
  t.Handler("Back", &SettingsManager::Back);
  t.Handler("BackYes", &SettingsManager::BackYes);
  t.Handler("BackNo", &SettingsManager::BackNo);
  t.Handler("KeybordButton", &SettingsManager::KeybordButton);
  t.Handler("Privacy", &SettingsManager::Privacy);
  t.Handler("YesAd", &SettingsManager::YesAd);
  t.Handler("NoAd", &SettingsManager::NoAd);
  t.Handler("ShowPolicy", &SettingsManager::ShowPolicy);
}

bool SettingsManager::IsTouchWork() {
  return eng::Prefs().GetInt("IsTouchWork", 1) == 1;
}

void SettingsManager::SetIsTouchWork(bool value) {
  eng::Prefs().SetInt("IsTouchWork", value ? 1 : 0);
}

void SettingsManager::Start() {
  Run().flags.settingsSaved = true;
  Show(privacy.get(), false);
  Show(savedText.get(), false);
  Show(saveWarning.get(), false);
  if (!slider || !sliderValue)
    eng::LogLevelDataError("SettingsManager \"" + gameObject().name() +
                           "\": no slider or no slider label; the opacity cannot be set");

  // With no stored text the opacity starts at 60 and "IsTouchWork" is set to 1. With stored text
  // "IsTouchWork" keeps the value it already has.
  std::string stored = eng::Prefs().GetString("sliderValue", "");
  if (stored.empty()) {
    if (slider) slider->setValue(kDefaultOpacity);
    sliderStartValue = kDefaultOpacity;
    SetIsTouchWork(true);
  } else {
    // Text that is not a number reads as the default, as the levels read it.
    float value = ButtonPosition::OpacityPercent(stored);
    if (slider) slider->setValue(value);
    sliderStartValue = value;
  }

  // 0 means the default layout, and stored positions are then ignored even if they exist. Save
  // sets it to 1, ResetSettings back to 0.
  buttonDefault = eng::Prefs().GetInt("buttonDefault", 0);
  if (buttonDefault != 0) {
    PlaceStored(jumpButton.get(), kJumpKeys);
    PlaceStored(shootButton.get(), kShootKeys);
    PlaceStored(dirRight.get(), kRightKeys);
    PlaceStored(dirLeft.get(), kLeftKeys);
  } else {
    PlaceDefaultLayout();
  }
  // -1 lies outside the percentages, so the label is written now even if the slider did not move.
  // Update reads the opacity from that label.
  shownValue_ = -1;
  ShowSliderValue();
  eng::Prefs().Save();
}

void SettingsManager::Update() {
  if (Bindings::BackDown()) BackKey();
  ShowSliderValue();
  if (!sliderValue) return;
  auto shown = eng::ParseFloat(sliderValue->text);
  // Compares the label's number, not the slider's, with the value last loaded or saved. With 60
  // stored, a label of 75 clears the flag; moving back to 60 does not set it again, as in this
  // class only Start and Save do that. Label text that is not a number changes nothing.
  if (shown && *shown != sliderStartValue) Run().flags.settingsSaved = false;
}

void SettingsManager::ShowSliderValue() {
  if (!slider || !sliderValue) return;
  // The text changes only with the slider, so it is made only then.
  if (slider->value == shownValue_) return;
  shownValue_ = slider->value;
  sliderValue->setText(eng::FloatToText(slider->value));
}

void SettingsManager::PlaceDefaultLayout() {
  Place(jumpButton.get(), ButtonPosition::kDefaultJump);
  Place(shootButton.get(), ButtonPosition::kDefaultShoot);
  Place(dirRight.get(), ButtonPosition::kDefaultRight);
  Place(dirLeft.get(), ButtonPosition::kDefaultLeft);
}

// Writes the whole screen, not just what changed. From then on the positions count as the player's
// own, even where they equal the defaults.
void SettingsManager::Save() {
  eng::Preferences& prefs = eng::Prefs();
  buttonDefault = 1;
  prefs.SetInt("buttonDefault", 1);
  StorePlace(jumpButton.get(), kJumpKeys);
  StorePlace(shootButton.get(), kShootKeys);
  StorePlace(dirRight.get(), kRightKeys);
  StorePlace(dirLeft.get(), kLeftKeys);
  // The label follows the slider; a handler bound to the slider may run before this frame's
  // update, so bring it up to date first.
  ShowSliderValue();
  std::string text = sliderValue ? sliderValue->text : eng::FloatToText(kDefaultOpacity);
  prefs.SetString("sliderValue", text);
  // Parsed back from the stored text so that Update compares two numbers that went through the
  // same conversion. The unrounded slider value could differ from its own label and mark the
  // screen as changed right after saving.
  sliderStartValue = eng::ParseFloat(text).value_or(kDefaultOpacity);
  // An opacity under 1 percent turns "IsTouchWork" off: 0.5 stores 0, while 1 stores 1.
  SetIsTouchWork(sliderStartValue >= 1);
  // Tested before the flag is set below; the other way round the notice would not appear. Saving
  // with nothing changed shows no notice.
  if (!Run().flags.settingsSaved) StartSequence("ShowSavedText", ShowSavedText());
  Run().flags.settingsSaved = true;
  prefs.Save();
}

// Runs across frames: the wait suspends the sequence, so Save returns at once while the notice
// stays up for a second.
eng::Sequence SettingsManager::ShowSavedText() {
  Show(savedText.get(), true);
  co_await eng::WaitSeconds(kSavedTextSeconds);
  Show(savedText.get(), false);
}

// Writes to the preferences at once, without waiting for Save, so leaving through BackYes does not
// bring the old layout back. The old positions stay stored but go unread while buttonDefault is 0.
// Clearing the flag makes Back ask before leaving.
void SettingsManager::ResetSettings() {
  buttonDefault = 0;
  eng::Prefs().SetInt("buttonDefault", 0);
  PlaceDefaultLayout();
  if (slider) slider->setValue(kDefaultOpacity);
  eng::Prefs().SetString("sliderValue", "");
  Run().flags.settingsSaved = false;
  eng::Prefs().Save();
}

void SettingsManager::Back() {
  if (Run().flags.settingsSaved)
    gameObject().world().LoadSceneAsync("Entry");
  else
    Show(saveWarning.get(), true);
}

void SettingsManager::BackKey() {
  // Back steps out of what is open first: a key capture (its own page handles that), a button
  // picked up with the keys (put down where it is), the dialog (as its no), a panel; then it is
  // the back button.
  if (auto* remap = gameObject().Get<RemapPage>(); remap && remap->Busy()) return;
  // At most one held button is put down per press; the return keeps the same press from also
  // closing a panel or leaving.
  for (eng::RectTransform* b : {jumpButton.get(), shootButton.get(), dirRight.get(), dirLeft.get()})
    if (auto* drag = b ? b->gameObject().Get<DragButtonHover>() : nullptr; drag && drag->held()) {
      drag->Drop();
      return;
    }
  // A panel that is not set counts as closed, so the chain moves on to the next one.
  auto open = [](const eng::Ref<eng::GameObject>& o) { return o && o->activeSelf(); };
  if (open(saveWarning))
    BackNo();
  else if (open(privacy))
    Show(privacy.get(), false);
  else if (open(keybordPanel))
    KeybordButton(false);
  else
    Back();
}

// Leaves without storing anything: button places and opacity changed since the last Save are lost,
// as Start reads the preferences again.
void SettingsManager::BackYes() {
  gameObject().world().LoadSceneAsync("Entry");
}

void SettingsManager::BackNo() {
  Show(saveWarning.get(), false);
}

void SettingsManager::KeybordButton(bool value) {
  Show(keybordPanel.get(), value);
}

void SettingsManager::Privacy() {
  Show(privacy.get(), true);
}

// The preference records a refusal, so yes stores 0 and NoAd stores 1. Both answers are saved at
// once, independent of the Save button, and close the panel.
void SettingsManager::YesAd() {
  eng::Prefs().SetInt("adNo", 0);
  eng::Prefs().Save();
  Show(privacy.get(), false);
}

void SettingsManager::NoAd() {
  eng::Prefs().SetInt("adNo", 1);
  eng::Prefs().Save();
  Show(privacy.get(), false);
}

// The policy's address is the deployment's (assets/config/monetization.json), the one place a
// publisher sets it.
void SettingsManager::ShowPolicy() {
  const std::string& url = TavroMonetization::Config::AppCoreData::deployment().privacyUrl;
  if (url.empty()) {
    eng::LogError(
        "Settings: the deployment names no privacyUrl; the privacy policy cannot be opened");
    return;
  }
  eng::OpenURL(url);
}

}  // namespace game
