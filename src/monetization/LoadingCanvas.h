#pragma once
// The loading overlay the ad manager shows while an ad loads. The first overlay lives across
// scene loads; a later copy destroys its own object at creation.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace TavroMonetization::Core {

class LoadingCanvas : public eng::Behaviour {
 public:
  static void Fields(eng::FieldTable<LoadingCanvas>&) {}
  static LoadingCanvas* Instance() { return instance_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline LoadingCanvas* instance_ = nullptr;
};

}  // namespace TavroMonetization::Core
