/*
 * Moves a popup upward by frame time and books its own removal once, at start.
 */
#include "game/core/ValueText.h"

#include "engine/core/World.h"

namespace game {

void ValueText::Start() {
  gameObject().world().Destroy(&gameObject(), kLifetime);
}

void ValueText::Update() {
  eng::Vec2 p = gameObject().position();
  gameObject().setPosition({p.x, p.y + kRiseSpeed * eng::Time::deltaTime()});
}

}  // namespace game
