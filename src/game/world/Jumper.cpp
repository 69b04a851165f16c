#include "game/world/Jumper.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "game/core/Controller2D.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"

namespace game {

void Jumper::Fields(eng::FieldTable<Jumper>& t) {
  t.Field("squeeze", &Jumper::squeeze);
  t.Field("release", &Jumper::release);
  t.Field("clip", &Jumper::clip);
}

void Jumper::Start() {
  eng::GameObject& self = gameObject();
  if (self.childCount() > 0) childCollider = self.GetChild(0)->Get<eng::BoxCollider>();
  if (!childCollider)
    eng::LogLevelDataError("spring \"" + self.name() +
                           "\": its first child needs the BoxCollider of its solid top");
  canHit = true;
  source = self.Get<eng::AudioSource>();
  renderer = self.Get<eng::SpriteRenderer>();
  if (auto* own = self.Get<eng::BoxCollider>())
    bounds = own->bounds();
  else
    eng::LogLevelDataError("spring \"" + self.name() + "\": Jumper needs a BoxCollider");
  if (renderer) renderer->sprite = squeeze;
  if (childCollider) childCollider->setEnabled(true);
  canDisable = true;
  playerMask = self.world().GetMask({layers::kPlayer});
}

void Jumper::Update() {
  const float width = bounds.max.x - bounds.min.x;
  // The approach line: a player about to land takes the solid top away.
  if (eng::Physics2D::Raycast({bounds.min.x, bounds.max.y + kApproachLift}, {1, 0}, width,
                              playerMask) &&
      canDisable) {
    if (childCollider) childCollider->setEnabled(false);
    canDisable = false;
  }
  // The top line: one reaction per touch.
  auto touch = eng::Physics2D::Raycast({bounds.min.x, bounds.max.y}, {1, 0}, width, playerMask);
  if (!touch) {
    canHit = true;
    canDisable = true;
    return;
  }
  if (!canHit || !renderer) return;
  if (renderer->sprite == squeeze) {
    if (source && clip) source->PlayOneShot(clip);
    Run().velocity.y = kLaunchSpeed;
    // A player who came down fast enough to land on the top before it went still counts as
    // standing; its next step would take the launch back.
    if (auto* mover = touch.gameObject()->Get<Controller2D>()) mover->collisions.below = false;
    renderer->sprite = release;
  } else if (renderer->sprite == release) {
    if (childCollider) childCollider->setEnabled(true);
    renderer->sprite = squeeze;
  }
  canHit = false;
}

}  // namespace game
