/*
 * Gives the player the pot's points once and records the pickup in both the run flags and the
 * saved game. Start reads the save to remove a pot already taken, while Update reads it to lift
 * the label after a pickup.
 */
#include "game/world/Pot.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Math.h"
#include "game/core/RunState.h"
#include "game/core/SaveData.h"
#include "game/world/ItemSteps.h"

namespace game {

void Pot::TakeSavedFlag() {
  const auto saved = SaveData::LoadGame();
  // With no saved game the flag becomes false.
  Run().flags.potCollected = saved && saved->potCollected != 0;
}

void Pot::Fields(eng::FieldTable<Pot>& t) {
  t.Field("clip", &Pot::clip);
  t.Field("value", &Pot::value);
}

void Pot::Awake() {
  collider = gameObject().Get<eng::BoxCollider>();
  renderer = gameObject().Get<eng::SpriteRenderer>();
}

void Pot::Start() {
  const auto saved = SaveData::LoadGame();
  if (saved && saved->potCollected != 0) {
    // Taken before a restart of this level.
    Run().flags.potCollected = true;
    gameObject().world().Destroy(&gameObject());
  } else {
    Run().flags.potCollected = false;
  }
}

void Pot::Update() {
  // From the frame after it was taken the save says so, and the label rises.
  const auto saved = SaveData::LoadGame();
  // One unit a second, so about half a unit in the half second before removal.
  if (saved && saved->potCollected == 1) gameObject().Translate({0, eng::Time::deltaTime()});
}

void Pot::OnTriggerEnter(eng::Collider& other) {
  if (taken || !item::IsPlayer(other)) return;
  taken = true;
  eng::GameObject& self = gameObject();
  Run().flags.potCollected = true;
  Run().score = eng::AddClamped(Run().score, kPoints);
  if (auto* source = self.Get<eng::AudioSource>(); source && clip) source->PlayOneShot(clip);
  if (collider) collider->setEnabled(false);
  if (renderer && value) renderer->sprite = value;
  // Update reads the value back from the save; without a holder the points still count, but this
  // pickup does not lift the label.
  if (SaveManager* save = item::SaveHolder(self.world(), self)) {
    save->potCollected = 1;
    SaveData::SaveGame(*save);
  }
  self.world().Destroy(&self, 0.5f);
}

}  // namespace game
