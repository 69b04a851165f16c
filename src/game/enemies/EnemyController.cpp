#include "game/enemies/EnemyController.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodecs.h"
#include "game/core/Tags.h"

namespace game {

void EnemyController::Awake() {
  FetchComponents();
}

void EnemyController::FetchComponents() {
  eng::GameObject& self = gameObject();
  anim = self.Get<eng::Animator>();
  rb = self.Get<eng::Rigidbody>();
  collider = self.Get<eng::BoxCollider>();
  source = self.Get<eng::AudioSource>();
}

void EnemyController::Start() {
  eng::GameObject& self = gameObject();
  FetchComponents();
  allowMovement = false;
  auto missing = [&](const char* what) {
    eng::LogLevelDataError("enemy \"" + self.name() + "\" (" + typeName() + "): needs " + what +
                           " on the same object");
  };
  if (!anim) missing("an Animator");
  if (!rb) missing("a Rigidbody");
  if (!collider) missing("a BoxCollider");
  if (!source) missing("an AudioSource");
  moveSpeed = eng::LimitLevelData(*this, "moveSpeed", moveSpeed, -kMaxMoveSpeed, kMaxMoveSpeed);
  StartKind();
}

void EnemyController::Update() {
  if (wakesInView) CheckPlayer();
  UpdateKind(eng::Time::deltaTime());
}

void EnemyController::OnTriggerEnter(eng::Collider& other) {
  if (!IsProjectile(other)) return;
  OnWeaponHit();
  Death(other);
}

bool EnemyController::TraceState(nlohmann::json& entry) const {
  entry["alive"] = !dead_;
  entry["activated"] = allowMovement;
  entry["hasShell"] = hasShell;
  return true;
}

bool EnemyController::IsProjectile(const eng::Collider& other) {
  return other.gameObject().tag() == tags::kProjectile;
}

eng::GameObject* EnemyController::Player() {
  eng::GameObject* player = gameObject().world().FindWithTag(tags::kPlayer);
  if (!player && !warnedNoPlayer_) {
    warnedNoPlayer_ = true;
    eng::LogLevelDataError("enemy \"" + gameObject().name() + "\": the scene has no \"Player\"");
  }
  return player;
}

void EnemyController::CheckPlayer() {
  if (allowMovement || !collider) return;
  const eng::Camera* camera = eng::Camera::main();
  if (!camera) return;
  // Only the view's right edge counts: an enemy left of it is awake from its first frame, and one
  // that has been seen stays awake after it leaves the view.
  const float right = camera->ViewportToWorld({1, 1}).x;
  const eng::Rect bounds = collider->bounds();
  const float edge = enterMinBounds ? bounds.min.x : bounds.max.x;
  if (edge <= right) allowMovement = true;
}

void EnemyController::Death(eng::Collider& /*hit*/) {
  if (dead_) return;
  if (hasShell) {
    hasShell = false;  // the shell comes off; the enemy lives on and keeps moving
    return;
  }
  dead_ = true;
  moveSpeed = 0;
  eng::GameObject& self = gameObject();
  eng::World& world = self.world();
  const eng::GameObject* player = Player();
  const float ex = self.position().x;
  const float px = player ? player->position().x : ex;
  if (collider) collider->setEnabled(false);
  if (rb) {
    rb->setType(eng::BodyType::Dynamic);
    rb->setGravityScale(1);
    rb->setVelocity({0, 0});
  }
  if (source && clip) source->PlayOneShot(clip);
  // Away from the player: +1 when the player is to the right. A player exactly above the enemy
  // counts as on its right (sign(0) = +1), where the ratio (px − ex) / |px − ex| has no value.
  const float s = eng::Sign(px - ex);
  if (rb)
    rb->AddForce(deathJumpOnlyY ? eng::Vec2{0, kThrowUpY}
                                : eng::Vec2{-kThrowAwayX * s, kThrowAwayY});
  // Attached props and effects go at once.
  for (eng::GameObject* child : self.children())
    world.Destroy(child);
  if (reverseLocalScale) self.setLocalScale({s, s});
  if (anim) {
    const std::vector<std::string> parameters = anim->parameterNames();
    if (parameters.empty()) anim->setSpeed(0);  // no death animation: freeze in the pose
    for (const std::string& name : parameters)
      if (name.find("death") != std::string::npos) anim->SetTrigger("death");
  }
  world.Destroy(&self, kRemovalDelay);
}

}  // namespace game
