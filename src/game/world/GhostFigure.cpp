/*
 * Place builds the ghost object and keeps the hero's animator controller, so the state and frame
 * numbers in the track can be looked up as sprites without an animator of its own. LateUpdate
 * turns the attempt's frame count into a track index, draws that frame and reports it through
 * Ghosts::SetShown. A failed check there only clears the sprite, so a later good frame brings the
 * ghost back.
 */
#include "game/world/GhostFigure.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/core/Ghosts.h"
#include "game/core/RunState.h"

namespace game {

GhostFigure* GhostFigure::Place(eng::World& world, eng::GameObject* hero) {
  if (!hero || !Ghosts::Enabled() || Ghosts::ShownFrames() == 0) return nullptr;
  auto* heroRenderer = hero->Get<eng::SpriteRenderer>();
  auto* heroAnimator = hero->Get<eng::Animator>();
  if (!heroRenderer || !heroAnimator || !heroAnimator->controller) return nullptr;
  eng::GameObject* object = world.CreateObject("Ghost");
  auto* renderer = object->Add<eng::SpriteRenderer>();
  renderer->sortingOrder = heroRenderer->sortingOrder - 1;
  renderer->color = kTint;
  renderer->sprite = nullptr;  // nothing drawn until its first frame
  eng::Vec2 scale = hero->lossyScale();
  // Absolute values drop any mirroring in the hero's scale; the ghost's facing comes from flipX
  // alone.
  object->setLocalScale({std::fabs(scale.x), std::fabs(scale.y)});
  auto* figure = object->Add<GhostFigure>();
  figure->hero_ = eng::MakeRef(hero);
  figure->controller_ = heroAnimator->controller;
  figure->renderer_ = renderer;
  figure->scene_ = Session().attempt.inBonus ? 1 : 0;
  return figure;
}

void GhostFigure::Hide() {
  if (renderer_) renderer_->sprite = nullptr;
}

void GhostFigure::LateUpdate() {
  const LevelAttempt& attempt = Session().attempt;
  std::uint32_t total = Ghosts::ShownFrames();
  if (!attempt.running || attempt.frames == 0 || total == 0 || !renderer_) return Hide();
  // The first counted frame is 1 and maps to index 0; the zero test above keeps this unsigned
  // subtraction from wrapping.
  std::uint32_t index = attempt.frames - 1;
  float alpha = kAlpha;
  if (index >= total) {
    // Slower than the ghost: it waits at the exit and fades.
    std::uint32_t over = index - (total - 1);
    // With a track of 100 frames, index 129 gives over = 30 and half of kAlpha, 0.225; from index
    // 159 nothing is drawn.
    if (over >= kFadeFrames) return Hide();
    alpha *= 1 - float(over) / float(kFadeFrames);
    index = total - 1;
  }
  auto frame = Ghosts::FrameAt(index);
  if (!frame || frame->scene != scene_) return Hide();
  auto states = controller_->States();
  // Both numbers come from the track, so they are checked against this controller before indexing.
  if (frame->state >= states.size() || frame->frame >= states[frame->state].sprites.size())
    return Hide();
  const eng::AnimatorClip& clip = states[frame->state];
  renderer_->sprite = clip.sprites[frame->frame];
  if (!renderer_->sprite) return Hide();
  renderer_->color.a = alpha;
  renderer_->flipX = frame->mirrored;
  eng::Vec2 position{float(frame->x) / GhostTrack::kPerUnit,
                     float(frame->y) / GhostTrack::kPerUnit};
  gameObject().setPosition(position);
  Ghosts::SetShown(GhostShown{eng::Time::frameCount(), index, position, frame->mirrored, clip.name,
                              frame->frame, alpha});
}

}  // namespace game
