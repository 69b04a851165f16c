#pragma once
// The ghost drawn in a level: the hero's own sprite frames, translucent and tinted, played from
// the best clear's track (Ghosts) frame by frame from the attempt's start, one sorting order
// behind the hero. It only draws: no collider, no trigger, no sound, and nothing of the run, the
// save or the records is read back from it. Past the track's last frame it holds that frame and
// fades out; on a frame the track spent in the other scene (the bonus stage or the level) it is
// not drawn.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class GhostFigure : public eng::Behaviour {
 public:
  static constexpr float kAlpha = 0.45f;
  static constexpr eng::Color kTint{0.7f, 0.85f, 1.0f, kAlpha};
  static constexpr std::uint32_t kFadeFrames = 60;

  // Puts the ghost of the attempt under way in `world`, behind `hero`, when there is one to
  // show and the settings show it; null otherwise.
  static GhostFigure* Place(eng::World& world, eng::GameObject* hero);

  void LateUpdate() override;

 private:
  void Hide();

  eng::Ref<eng::GameObject> hero_;
  const eng::AnimatorController* controller_ = nullptr;
  eng::SpriteRenderer* renderer_ = nullptr;
  std::uint8_t scene_ = 0;  // the scene this figure is in: 0 the level, 1 its bonus stage
};

}  // namespace game
