#pragma once
// The full-screen house ad on screen, on the root of the ad's template. While it is up it holds
// game time and sound, and the game reads no keys (its input is a blank state; the UI, and so
// the ad's own buttons, still get the real one). The back key (Escape, the Android back key, the
// pad's B) goes to the ad: it closes the ad where its close button shows, and does nothing else. An
// interstitial shows its close button after `closeDelay` seconds; a rewarded video counts
// `videoSeconds` down and earns its reward at zero, and its close button is there from the start,
// so closing early forfeits the reward. Times are real seconds, since game time stands still behind
// the ad.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/input/InputState.h"
#include "engine/ui/Ui.h"

namespace TavroMonetization {

class HouseAdNetwork;

class HouseAd : public eng::Behaviour {
 public:
  bool rewarded = false;
  float closeDelay = 2.5f;
  float videoSeconds = 6;
  eng::Ref<eng::GameObject> closeButton;
  eng::Ref<eng::Text> countdownText;
  // Says that closing forfeits the reward; hidden once it is earned.
  eng::Ref<eng::GameObject> forfeitHint;
  // Runs across the screen as the video plays (the hero, from our own art).
  eng::Ref<eng::RectTransform> runner;
  std::vector<const eng::Sprite*> runnerFrames;  // its run cycle, 10 frames a second
  static void Fields(eng::FieldTable<HouseAd>& t);

  void Attach(std::weak_ptr<HouseAdNetwork> network, std::string placement);
  void Start() override;
  void Update() override;
  // The back key is read after every Update, so no game code sees it in the frame it closes the
  // ad (the pause menu would open on it).
  void LateUpdate() override;
  void OnDestroy() override;

  void Close();

  bool completed() const { return completed_; }
  float elapsed() const { return elapsed_; }
  bool closeShown() const;

 private:
  void Countdown();
  void Hold(bool on);

  std::weak_ptr<HouseAdNetwork> network_;
  std::string placement_;
  float elapsed_ = 0;
  bool completed_ = false;
  bool closed_ = false;
  int shownSecond_ = -1;
  eng::InputState* gameInput_ = nullptr;  // the input the game read before the ad came up
};

}  // namespace TavroMonetization
