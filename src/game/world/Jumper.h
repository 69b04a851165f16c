#pragma once
// A spring. Its first child is its solid top, which the player stands on. A touch of its top line
// in the loaded look launches the player straight up at 5.1 units a second and leaves the spring
// released with its top off; the next touch loads it again without a launch. The line must be
// clear between two touches, so standing on it gives one reaction, not one every frame.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class Jumper : public eng::Behaviour {
 public:
  const eng::Sprite* squeeze = nullptr;  // level data: loaded
  const eng::Sprite* release = nullptr;  // level data: released
  const eng::AudioClip* clip = nullptr;  // level data: launch sound

  static constexpr float kLaunchSpeed = 5.1f;
  // The approach line lies this far above the top line: a player coming down to the spring
  // crosses it first, and the solid top goes so that the feet reach the top line.
  static constexpr float kApproachLift = 0.05f;

  static void Fields(eng::FieldTable<Jumper>& t);
  void Start() override;
  void Update() override;

  bool loaded() const { return renderer && renderer->sprite == squeeze; }

 private:
  eng::Rect bounds;
  eng::SpriteRenderer* renderer = nullptr;
  eng::BoxCollider* childCollider = nullptr;
  eng::AudioSource* source = nullptr;
  std::uint32_t playerMask = 0;
  bool canHit = true;
  bool canDisable = true;
};

}  // namespace game
