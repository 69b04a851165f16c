#pragma once
// Reports the start of each level to the game's analytics service: the event goes into the
// local queue at once and out to the configured endpoint when it can, never holding up a frame.
// Lives across scene loads; a later copy destroys itself.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "monetization/AnalyticsQueue.h"

namespace TavroMonetization {

class GAManager : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<GAManager>&) {}
  static GAManager* Instance() { return instance_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartGameEvent(const std::string& msg);

  // The queue, once the service is up (null before).
  const AnalyticsQueue* queue() const { return queue_.get(); }
  static constexpr const char* kQueueFile = "analytics.json";

 private:
  void Initialize();
  std::unique_ptr<AnalyticsQueue> queue_;
  eng::HttpOptions options_;
  static inline GAManager* instance_ = nullptr;
};

}  // namespace TavroMonetization
