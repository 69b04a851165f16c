#include "game/enemies/BossHead.h"

#include <climits>

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"

namespace game {

void BossHead::Fields(eng::FieldTable<BossHead>& t) {
  ContactFields(t);
  t.Field("idle", &BossHead::idle);
  t.Field("damaged", &BossHead::damaged);
  t.Field("life", &BossHead::life);
}

void BossHead::Start() {
  Run().flags.bossHeadDead = false;
  // A head without life would end the fight before it begins.
  life = eng::LimitLevelData(*this, "life", life, 1, INT_MAX);
  eng::GameObject& self = gameObject();
  collider = self.Get<eng::BoxCollider>();
  rb = self.Get<eng::Rigidbody>();
  renderer = self.Get<eng::SpriteRenderer>();
  if (!collider || !rb || !renderer)
    eng::LogLevelDataError("boss head \"" + self.name() +
                           "\": needs a sprite renderer, a box collider and a physics body");
  if (renderer && idle) renderer->sprite = idle;
}

void BossHead::OnTriggerEnter(eng::Collider& other) {
  if (other.gameObject().tag() != tags::kProjectile) return;
  // A weapon still in the air when the head drops off does not count.
  if (life <= 0) return;
  // With life 5, the fifth hit brings it to 0 and the next Update drops the head.
  life -= 1;
  hits_ += 1;
  StartSequence("Damage", Damage());
}

eng::Sequence BossHead::Damage() {
  if (renderer && damaged) renderer->sprite = damaged;
  co_await eng::WaitSeconds(kDamageShown);
  if (renderer && idle) renderer->sprite = idle;
}

void BossHead::Update() {
  if (life > 0) return;
  StopSequence("Damage");
  if (renderer && idle) renderer->sprite = idle;
  if (collider) collider->setEnabled(false);
  if (Run().flags.bossHeadDead) return;
  eng::GameObject& self = gameObject();
  self.world().Destroy(&self, kRemovalDelay);
  self.SetParent(nullptr, true);  // it keeps its place in the world and falls from there
  if (rb) {
    rb->setType(eng::BodyType::Dynamic);
    rb->AddForce(kFallPush);
  }
  Run().flags.bossHeadDead = true;
}

}  // namespace game
