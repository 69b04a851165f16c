#include "monetization/HouseAd.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/NumberText.h"
#include "monetization/HouseAdNetwork.h"

namespace TavroMonetization {

void HouseAd::Fields(eng::FieldTable<HouseAd>& t) {
  t.Field("rewarded", &HouseAd::rewarded);
  t.Field("closeDelay", &HouseAd::closeDelay);
  t.Field("videoSeconds", &HouseAd::videoSeconds);
  t.Field("closeButton", &HouseAd::closeButton);
  t.Field("countdownText", &HouseAd::countdownText);
  t.Field("forfeitHint", &HouseAd::forfeitHint);
  t.Field("runner", &HouseAd::runner);
  t.Field("runnerFrames", &HouseAd::runnerFrames);
  t.Handler("Close", &HouseAd::Close);
}

void HouseAd::Attach(std::weak_ptr<HouseAdNetwork> network, std::string placement) {
  network_ = std::move(network);
  placement_ = std::move(placement);
}

namespace {
// What the game reads while an ad is up: no key held or pressed, no pointer, focus kept.
eng::InputState& NoInput() {
  static eng::InputState none;
  return none;
}
}  // namespace

void HouseAd::Hold(bool on) {
  eng::Time::setHeld(on);
  eng::Audio::setHeld(on);
  // An ad over another leaves the game's input with the first, so the game never stays without
  // keys once both are gone.
  if (on && !gameInput_ && &eng::Input::Mutable() != &NoInput()) {
    gameInput_ = &eng::Input::Mutable();
    eng::Input::SetState(&NoInput());
  } else if (!on && gameInput_) {
    eng::Input::SetState(gameInput_);
    gameInput_ = nullptr;
  }
}

void HouseAd::Start() {
  Hold(true);
  if (closeButton) closeButton->SetActive(rewarded);
  Countdown();
  if (auto network = network_.lock()) network->ReportStarted(placement_);
}

void HouseAd::Update() {
  if (closed_) return;
  elapsed_ += eng::Time::unscaledDeltaTime();
  if (!rewarded && closeButton && !closeButton->activeSelf() && elapsed_ >= closeDelay)
    closeButton->SetActive(true);
  if (rewarded && !completed_ && elapsed_ >= videoSeconds) {
    completed_ = true;
    if (forfeitHint) forfeitHint->SetActive(false);
    if (auto network = network_.lock()) network->ReportCompleted(placement_);
  }
  Countdown();
}

void HouseAd::LateUpdate() {
  if (closed_) return;
  const eng::InputState& input = gameInput_ ? *gameInput_ : eng::Input::state();
  const bool back = input.GetKeyDown(eng::Key::Escape) || input.GetKeyDown(eng::Key::Back) ||
                    input.GetKeyDown(eng::Key::PadB);
  // As the close button: before it shows the key does nothing; on a video it forfeits.
  if (back && closeShown()) Close();
}

bool HouseAd::closeShown() const {
  return closeButton && closeButton->activeSelf();
}

void HouseAd::Countdown() {
  if (runner) {
    // Two passes across the screen per video, left to right.
    float span = std::max(videoSeconds, 1.0f) / 2;
    float along = std::fmod(elapsed_, span) / span;
    runner->setAnchoredPosition({-360 + 720 * along, runner->anchoredPosition.y});
    auto* image = runner->gameObject().Get<eng::Image>();
    if (image && !runnerFrames.empty()) {
      auto frame = static_cast<std::size_t>(elapsed_ * 10) % runnerFrames.size();
      image->sprite = runnerFrames[frame];
    }
  }
  if (!countdownText) return;
  if (!rewarded) return;
  int left = completed_ ? 0 : static_cast<int>(std::ceil(videoSeconds - elapsed_));
  if (left == shownSecond_) return;
  shownSecond_ = left;
  countdownText->setText(completed_ ? "REWARD EARNED!" : "REWARD IN " + eng::IntToText(left));
}

void HouseAd::Close() {
  if (closed_) return;
  closed_ = true;
  Hold(false);
  gameObject().world().Destroy(&gameObject());
  if (auto network = network_.lock()) network->ReportClosed(placement_);
}

void HouseAd::OnDestroy() {
  // Removed without a close (the world is cleared): give game time and sound back all the same.
  if (!closed_) Hold(false);
}

}  // namespace TavroMonetization
