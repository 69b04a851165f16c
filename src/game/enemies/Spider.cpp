/*
 * Shuttles the spider between two marker objects: moveUp picks the marker to head for, and
 * moveByTrigger holds the spider still until a downward ray finds the player.
 */
#include "game/enemies/Spider.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/Tags.h"

namespace game {

void Spider::Fields(eng::FieldTable<Spider>& t) {
  EnemyFields(t);
  t.Field("upPos", &Spider::upPos);
  t.Field("downPos", &Spider::downPos);
  t.Field("moveByTrigger", &Spider::moveByTrigger);
}

void Spider::StartKind() {
  moveUp = true;
  playerMask = gameObject().world().GetMask({layers::kPlayer});
  if (!upPos || !downPos)
    eng::LogLevelDataError("spider \"" + gameObject().name() +
                           "\": needs both upPos and downPos; it will not move");
}

void Spider::UpdateKind(float dt) {
  if (!upPos || !downPos) return;
  eng::GameObject& self = gameObject();
  const eng::Vec2 p = self.position();
  if (moveByTrigger) {
    const eng::Vec2 origin{p.x + kTriggerOffsetX, upPos->position().y};
    // The ray starts at the upper marker's height, not the spider's. Clearing the flag is
    // permanent, and the first step comes a frame later.
    if (eng::Physics2D::Raycast(origin, {0, -1}, kTriggerRay, playerMask)) moveByTrigger = false;
    return;
  }
  const eng::Vec2 up = upPos->position();
  const eng::Vec2 down = downPos->position();
  const eng::Vec2 next = eng::MoveTowards(p, moveUp ? up : down, moveSpeed * dt);
  self.setPosition(next);
  // The turn needs a step to end exactly on a marker; stopping just short keeps the heading.
  if (next == up)
    moveUp = false;
  else if (next == down)
    moveUp = true;
}

}  // namespace game
