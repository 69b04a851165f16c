/*
 * Grants a life at the player's first touch, then stays in the scene hidden for a second, since
 * the sound plays from its own AudioSource.
 */
#include "game/world/ExtraLife.h"

#include "engine/core/FieldCodecs.h"
#include "game/core/PlayerController.h"
#include "game/flow/SaveData.h"
#include "game/world/ItemSteps.h"
#include "game/world/Ring.h"

namespace game {

void ExtraLife::Fields(eng::FieldTable<ExtraLife>& t) {
  t.Field("clip", &ExtraLife::clip);
}

void ExtraLife::Awake() {
  source = gameObject().Get<eng::AudioSource>();
}

void ExtraLife::OnTriggerEnter(eng::Collider& other) {
  if (taken || !item::IsPlayer(other)) return;
  taken = true;
  eng::GameObject& self = gameObject();
  if (source && clip) source->PlayOneShot(clip);
  if (auto* sprite = self.Get<eng::SpriteRenderer>()) sprite->setEnabled(false);
  if (auto* box = self.Get<eng::BoxCollider>()) box->setEnabled(false);
  PlayerController::lifeCount += 1;
  Ring::ringCount = 0;
  // The save holder keeps a ring count of its own, so it is zeroed too before SaveGame gets the
  // holder.
  if (SaveManager* save = item::SaveHolder(self.world(), self)) {
    save->ringCount = 0;
    SaveData::SaveGame(*save);
  }
  self.world().Destroy(&self, 1);
}

}  // namespace game
