/*
 * The first touch by the player adds a life, then zeroes the ring count in both the run state and
 * the save, so that the two agree when the game is written out.
 */
#include "game/world/ExtraLife.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Math.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/world/ItemSteps.h"

namespace game {

void ExtraLife::Fields(eng::FieldTable<ExtraLife>& t) {
  t.Field("clip", &ExtraLife::clip);
}

void ExtraLife::Awake() {
  source = gameObject().Get<eng::AudioSource>();
}

void ExtraLife::OnTriggerEnter(eng::Collider& other) {
  if (taken || !item::IsPlayer(other)) return;
  // Set before anything else, as the object lives on for a second and must not pay out twice.
  taken = true;
  eng::GameObject& self = gameObject();
  if (source && clip) source->PlayOneShot(clip);
  if (auto* sprite = self.Get<eng::SpriteRenderer>()) sprite->setEnabled(false);
  if (auto* box = self.Get<eng::BoxCollider>()) box->setEnabled(false);
  Run().lifeCount = eng::AddClamped(Run().lifeCount, 1);
  Run().flags.ringCount = 0;
  if (SaveManager* save = item::SaveHolder(self.world(), self)) {
    save->ringCount = 0;
    SaveData::SaveGame(*save);
  }
  // Removal waits a second because the clip plays from this object's own source.
  self.world().Destroy(&self, 1);
}

}  // namespace game
