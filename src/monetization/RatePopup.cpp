/*
 * Runs the rating prompt from choosing a face to opening a link. The choice enables the rate
 * button, and pressing that swaps the panels, records the rating and opens either the store page
 * or a feedback mail. One popup at a time holds the static pointer.
 */
#include "monetization/RatePopup.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/NumberText.h"
#include "engine/platform/OsServices.h"
#include "engine/platform/Preferences.h"
#include "monetization/AppCoreData.h"

namespace TavroRate::Core {

void RatePopup::Fields(eng::FieldTable<RatePopup>& t) {
  t.Field("ratePanel", &RatePopup::ratePanel);
  t.Field("thanksPanel", &RatePopup::thanksPanel);
  t.Field("emojis", &RatePopup::emojis);
  t.Field("emojisEnable", &RatePopup::emojisEnable);
  t.Field("emojisDisable", &RatePopup::emojisDisable);
  t.Field("rateBtn", &RatePopup::rateBtn);
  t.Field("rateBtnText", &RatePopup::rateBtnText);
  t.Handler("EnjoyButton", &RatePopup::EnjoyButton);
  t.Handler("RateButton", &RatePopup::RateButton);
  t.Handler("CloseButton", &RatePopup::CloseButton);
}

void RatePopup::Awake() {
  if (instance_ && instance_ != this) {
    gameObject().world().Destroy(&gameObject());
    return;
  }
  instance_ = this;
  gameObject().world().DontDestroyOnLoad(&gameObject());
}

void RatePopup::Start() {
  // Stays off until EnjoyButton accepts a choice, which RateButton relies on.
  if (rateBtn) rateBtn->interactable = false;
  if (ratePanel) ratePanel->SetActive(true);
  if (thanksPanel) thanksPanel->SetActive(false);
}

void RatePopup::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void RatePopup::EnjoyButton(int star) {
  if (star < 0 || star > 4) return;
  for (std::size_t j = 0; j < emojis.size(); ++j) {
    // Faces up to and including the chosen one get the enabled sprite: a star of 2 lights 0, 1 and
    // 2 and leaves 3 and 4 disabled. Short sprite lists leave the remaining faces unchanged.
    const auto& faces = static_cast<int>(j) <= star ? emojisEnable : emojisDisable;
    if (emojis[j] && j < faces.size()) emojis[j]->sprite = faces[j];
  }
  Star = star;
  if (rateBtn) rateBtn->interactable = true;
  if (rateBtnText) rateBtnText->color = eng::Color{1, 1, 1, 1};
}

void RatePopup::RateButton() {
  // The button cannot be pressed before a face is chosen; a handler called some other way
  // keeps to that too.
  if (rateBtn && !rateBtn->interactable) return;
  if (ratePanel) ratePanel->SetActive(false);
  if (thanksPanel) thanksPanel->SetActive(true);
  // Saved before the link opens, as the player may not return to the app. It records the button
  // press, not a finished review.
  eng::Prefs().SetInt(kIsAppRated, 1);
  eng::Prefs().Save();
  lastOpenedURL_ = RateURL(Star);
  eng::OpenURL(lastOpenedURL_);
}

void RatePopup::CloseButton() {
  // Nothing is stored, so closing does not count as rating.
  gameObject().world().Destroy(&gameObject());
}

std::string RatePopup::EscapeURL(std::string_view text) {
  // Mail links do not read a plus sign as a space, so spaces must be written as %20.
  return eng::ReplaceAll(eng::EscapeURL(text), "+", "%20");
}

std::string RatePopup::RateURL(int star) {
  const eng::AppInfo& app = eng::GetAppInfo();
  // Stars count from 0, so 2, 3 and 4 lead to the store, and 0 and 1 to the mail.
  if (star > 1) return "market://details?id=" + app.identifier;
  return "mailto:" + TavroMonetization::Config::AppCoreData::ContactEmail() +
         "?subject=" + EscapeURL("Feedback") + "&body=" +
         EscapeURL("App Name: " + app.productName + "<br/>App Version: " + app.version +
                   "<br/><br/>");
}

}  // namespace TavroRate::Core
