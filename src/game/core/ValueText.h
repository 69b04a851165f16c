#pragma once
// A score popup, rising as it fades out of the game.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

// A score popup: rises 1 unit a second and is gone after half a second.
class ValueText : public eng::Behaviour {
 public:
  static constexpr float kLifetime = 0.5f;
  static constexpr float kRiseSpeed = 1;
  static void Fields(eng::FieldTable<ValueText>&) {}
  void Start() override;
  void Update() override;
};

}  // namespace game
