#include "game/enemies/Swordfish.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/Tags.h"

namespace game {

void Swordfish::Fields(eng::FieldTable<Swordfish>& t) {
  EnemyFields(t);
  t.Field("collisionObject", &Swordfish::collisionObject);
}

void Swordfish::StartKind() {
  if (rb) rb->setConstraints(eng::kFreezeAll);
  if (!collisionObject)
    eng::LogLevelDataError("swordfish \"" + gameObject().name() + "\": collisionObject is not set");
}

void Swordfish::UpdateKind(float /*dt*/) {
  if (allowMovement && rb) rb->setConstraints(eng::kFreezeRotation);
  if (collisionObject) {
    const float x = gameObject().position().x;
    collisionObject->setPosition({x, collisionObject->position().y});
  }
}

void Swordfish::OnCollisionEnter(const eng::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->tag() != tags::kSwordfish || !rb) return;
  // The pad does not grip (no friction): the fall's sideways speed ends here, so every leap is
  // the same.
  rb->setVelocity({0, rb->velocity().y});
  rb->AddForce(kLeap);
}

}  // namespace game
