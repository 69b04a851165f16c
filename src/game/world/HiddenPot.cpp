/*
 * The frog flag picks one of two ways out for the pot. Reveal moves the scene's own pot to the
 * obstacle and activates it, while Land counts landings, creates a copy of the pot and destroys
 * the creature. Start removes the carrier of either kind when the run's pot is already taken.
 */
#include "game/world/HiddenPot.h"

#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/world/ItemSteps.h"
#include "game/world/Pot.h"

namespace game {

void HiddenPot::Fields(eng::FieldTable<HiddenPot>& t) {
  t.Field("pot", &HiddenPot::pot);
  t.Field("frog", &HiddenPot::frog);
  t.Field("jumpCount", &HiddenPot::jumpCount);
}

void HiddenPot::Awake() {
  if (pot.empty())
    eng::LogLevelDataError("\"" + gameObject().name() + "\": HiddenPot.pot is not set");
  if (!frog && pot.object) pot.object->SetActive(false);
}

void HiddenPot::Start() {
  // This level's pot is taken already: nothing left to hide.
  if (Run().flags.potCollected) gameObject().world().Destroy(&gameObject());
}

void HiddenPot::OnCollisionEnter(const eng::Collision& collision) {
  if (frog && collision.gameObject && item::IsGround(*collision.gameObject)) Land();
}

void HiddenPot::Land() {
  if (!frog) return;
  const int before = jumpCount;
  jumpCount += 1;
  // The count before this landing is compared: starting from 0, the fifth landing sees 4 and
  // releases. Testing for equality means a further landing, which sees 5, releases no second pot.
  if (before != kLandingsBeforeRelease) return;
  eng::GameObject& self = gameObject();
  eng::World& world = self.world();
  const eng::Vec2 at{self.position().x, self.position().y + kReleaseLift};
  eng::GameObject* copy = nullptr;
  if (pot.object)
    copy = world.Instantiate(pot.object.get(), at);
  else if (!pot.templ.empty())
    copy = world.Instantiate(pot.templ, at);
  // The object copied may itself be inactive, so the copy is switched on explicitly.
  if (copy) copy->SetActive(true);
  world.Destroy(&self);
}

bool HiddenPot::Reveal() {
  if (frog || !pot.object) return false;
  eng::GameObject& obstacle = gameObject();
  eng::GameObject& revealed = *pot.object;
  // Out of the obstacle first, or it would go with it.
  if (revealed.parent() == &obstacle) revealed.SetParent(nullptr, true);
  revealed.setPosition({obstacle.position().x, revealed.position().y});
  revealed.SetActive(true);
  return true;
}

}  // namespace game
