#pragma once
// Something a jumping creature carries that cares how often it lands (a hidden pot released after
// so many landings). The frog tells each of its children that implements this, at every landing.
namespace eng {
class GameObject;
}

namespace game {

class LandingListener {
 public:
  virtual ~LandingListener() = default;
  // `carrier` has just landed on the ground; `landings` counts this landing (1 for the first).
  virtual void OnCarrierLanded(eng::GameObject& carrier, int landings) = 0;
};

}  // namespace game
