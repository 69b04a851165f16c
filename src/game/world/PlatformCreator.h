#pragma once
// Spawns a copy of a platform template at its own place every `delay` seconds, as a child of
// itself. With platforms that remove themselves after a while it makes an endless stream.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"

namespace game {

class PlatformCreator : public eng::Behaviour {
 public:
  float delay = 2;  // level data: seconds between two platforms
  static constexpr float kMinDelay = 0.1f;
  eng::TemplateRef platformTemplate;  // level data

  static void Fields(eng::FieldTable<PlatformCreator>& t);
  void Start() override;
  void Update() override;
  eng::Sequence CreatePlatform();

 private:
  bool isCreated = false;
};

}  // namespace game
