#pragma once
// One face for every ad network the manager talks to. A network loads ads by placement, says
// whether a placement is ready, shows it, and reports what happens to its listener. The local
// house-ad networks implement it today; an SDK's adapter can take either place later.
#include <string>

namespace TavroMonetization {

enum class AdKind { Interstitial, RewardedVideo };

class AdNetwork;

// Events may come from any thread; the manager's reactions only set flags and call the
// caller's handlers, which post game work to the main-thread queue themselves.
class AdNetworkListener {
 public:
  virtual ~AdNetworkListener() = default;
  virtual void OnAdLoaded(AdNetwork& network, const std::string& placement) = 0;
  virtual void OnAdFailed(AdNetwork& network, const std::string& placement,
                          const std::string& message) = 0;
  // The ad is on screen (an impression).
  virtual void OnAdStarted(AdNetwork& network, const std::string& placement) = 0;
  // A rewarded video was watched to its end; comes before its close.
  virtual void OnAdCompleted(AdNetwork& network, const std::string& placement) = 0;
  virtual void OnAdClosed(AdNetwork& network, const std::string& placement) = 0;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual void Initialize(const std::string& appId, bool testMode, AdNetworkListener* listener) = 0;
  // Starts loading `placement`; OnAdLoaded or OnAdFailed follows.
  virtual void Load(const std::string& placement, AdKind kind) = 0;
  virtual bool IsReady(const std::string& placement) const = 0;
  // Shows a ready placement; false (and nothing shown) when it is not ready.
  virtual bool Show(const std::string& placement) = 0;
  // Drops a loaded or shown placement.
  virtual void Dispose(const std::string& placement) = 0;
  // Once per frame on the main thread with unscaled seconds; networks with threads of their own
  // ignore it.
  virtual void Tick(float /*seconds*/) {}
};

}  // namespace TavroMonetization
