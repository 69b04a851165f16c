#pragma once
// The object the camera rig follows. It advances to the player's x whenever the player is level
// with or ahead of it and never moves back, so the level scrolls forward only; its height rides a
// fixed distance above a guide track of colliders on the layer "SelfCollision", so the view follows
// the lie of the level rather than the player's jumps. It also keeps `cameraCollider` at the left
// edge of the view, which stops the player walking back out of sight.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class CameraTarget : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> player;          // level data
  eng::Ref<eng::GameObject> cameraCollider;  // level data

  static constexpr float kTrackRayLength = 2;

  static void Fields(eng::FieldTable<CameraTarget>& t);
  void Start() override;
  void Update() override;

  // Height above the guide track, taken on start; 0 when no track was found then.
  float startHitDistance() const { return startHitDistance_; }

 private:
  float startHitDistance_ = 0;
  std::uint32_t trackMask_ = 0;
  bool warnedNoCamera_ = false;
};

}  // namespace game
