/*
 * Start measures how far the guide track lies below the object. Each Update casts the same ray
 * again and, on a hit, puts the object at the player's x and that measured distance above the
 * point hit.
 */
#include "game/core/CameraTarget.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"

namespace game {

void CameraTarget::Fields(eng::FieldTable<CameraTarget>& t) {
  t.Field("player", &CameraTarget::player);
  t.Field("cameraCollider", &CameraTarget::cameraCollider);
}

void CameraTarget::Start() {
  eng::World& world = gameObject().world();
  if (world.NameToLayer("SelfCollision") < 0)
    eng::LogLevelDataError("camera target \"" + gameObject().name() +
                           "\": the project has no layer \"SelfCollision\" for the guide track");
  else
    trackMask_ = world.GetMask({"SelfCollision"});
  if (!player)
    eng::LogLevelDataError("camera target \"" + gameObject().name() +
                           "\": no player set; the view will not scroll");

  auto hit = eng::Physics2D::Raycast(gameObject().position(), {0, -1}, kTrackRayLength, trackMask_);
  if (hit) startHitDistance_ = hit.distance;
}

void CameraTarget::Update() {
  // Comes before the returns below, so the left edge keeps to the view while the player is dead or
  // no track is found.
  if (eng::GameObject* edge = cameraCollider.get()) {
    if (eng::Camera* camera = eng::Camera::main()) {
      float left = camera->ScreenToWorld({0, 0}).x;
      edge->setPosition({left, camera->gameObject().position().y});
    } else if (!warnedNoCamera_) {
      warnedNoCamera_ = true;
      eng::LogLevelDataError("camera target \"" + gameObject().name() +
                             "\": no main camera to place the view's left edge");
    }
  }

  eng::Vec2 position = gameObject().position();
  auto hit = eng::Physics2D::Raycast(position, {0, -1}, kTrackRayLength, trackMask_);
  if (!hit || Run().isDead) return;
  eng::GameObject* p = player.get();
  if (!p) return;
  // With the player behind, neither x nor height changes. With the player level or ahead, a track
  // hit at y 1 and a start distance of 1.5 give y 2.5.
  if (p->position().x >= position.x)
    gameObject().setPosition({p->position().x, hit.point.y + startHitDistance_});
}

}  // namespace game
