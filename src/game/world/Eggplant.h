#pragma once
// The eggplant that clings to the player and drains the vitality meter faster. Out of its egg it
// flies to the player at once, stays just behind and above it, and lets go when vitality falls
// below 4, the player dies or the level is cleared. While it clings it is named "Eggplant", by
// which the level exit finds it.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class Eggplant : public eng::Behaviour {
 public:
  // Whether an eggplant holds the hero is the run state's flags.lockPlayer (RunState.h), shared
  // by every eggplant: releasing one releases all.

  const eng::Sprite* valueText = nullptr;  // level data: label shown at level end (5000)

  static constexpr float kFlySpeed = 2;
  static constexpr eng::Vec2 kClingSpot{-0.2f, 0.2f};
  static constexpr int kLetGoBelow = 4;
  static constexpr float kFlyOffLifetime = 5;

  static void Fields(eng::FieldTable<Eggplant>& t);
  void Start() override;
  void Update() override;

 private:
  eng::GameObject* player = nullptr;
  bool flyingOff = false;
};

}  // namespace game
