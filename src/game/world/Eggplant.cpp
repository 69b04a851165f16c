/*
 * Start attaches the eggplant to the player and raises the shared run flags, and Update moves it
 * according to lockPlayer. The release test comes last in Update, so the frame that lets go still
 * clings and the flight begins on the next one.
 */
#include "game/world/Eggplant.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"

namespace game {

void Eggplant::Fields(eng::FieldTable<Eggplant>& t) {
  t.Field("valueText", &Eggplant::valueText);
}

void Eggplant::Start() {
  Run().flags.lockPlayer = true;
  Run().eggplantActive = true;
  eng::GameObject& self = gameObject();
  player = self.world().FindWithTag(tags::kPlayer);
  if (player) {
    self.setLocalScale(player->localScale());
    // As a child of the player, its local position is an offset from the player, which is what
    // kClingSpot is compared with in Update.
    self.SetParent(player, true);
  } else {
    eng::LogLevelDataError("eggplant \"" + self.name() +
                           "\": no object tagged \"Player\" to cling to");
  }
  self.setName(std::string(names::kEggplant));
}

void Eggplant::Update() {
  RunState& run = Run();
  eng::GameObject& self = gameObject();
  float dt = eng::Time::deltaTime();
  if (run.flags.lockPlayer && player) {
    self.setLocalPosition(eng::MoveTowards(self.localPosition(), kClingSpot, kFlySpeed * dt));
  } else if (!run.flags.lockPlayer) {
    if (self.parent()) self.SetParent(nullptr, true);
    if (run.levelCleared) {
      if (auto* sprite = self.Get<eng::SpriteRenderer>(); sprite && valueText)
        sprite->sprite = valueText;
      self.Translate({0, dt});
    } else {
      self.Translate({kFlySpeed * dt, kFlySpeed * dt});
      // This branch runs every frame of the flight; flyingOff keeps the delayed removal to a
      // single request.
      if (!flyingOff) self.world().Destroy(&self, kFlyOffLifetime);
      flyingOff = true;
    }
  }
  // A vitality of 4 still holds on; 3 lets go.
  if (run.vitalityCount < kLetGoBelow || run.levelCleared || run.isDead) {
    run.flags.lockPlayer = false;
    run.eggplantActive = false;
  }
}

}  // namespace game
