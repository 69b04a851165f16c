/*
 * Update moves the fairy while Duration, started in Start, keeps the time. Clearing lockPlayer
 * switches Update from clinging to flying off; the static protectPlayer is cleared later, when the
 * sequence ends.
 */
#include "game/world/Fairy.h"

#include <vector>

#include "engine/core/World.h"
#include "game/core/PlayerController.h"

namespace game {

void Fairy::Fields(eng::FieldTable<Fairy>&) {}

void Fairy::Start() {
  eng::GameObject& self = gameObject();
  lockPlayer = true;
  player = self.world().FindWithTag("Player");
  if (player) {
    self.setLocalScale(player->localScale());
    self.SetParent(player, true);
  } else {
    eng::LogLevelDataError("fairy \"" + self.name() + "\": no object tagged \"Player\" to guard");
  }
  protectPlayer = true;
  StartSequence("Duration", Duration());
  // The level music makes way for the fairy's tune.
  soundManager = eng::MakeRef(self.world().FindByName("SoundManager"));
  if (soundManager) {
    std::vector<eng::AudioSource*> sources;
    soundManager->GetAll(sources);
    for (auto* source : sources)
      source->setEnabled(false);
  }
}

void Fairy::Update() {
  eng::GameObject& self = gameObject();
  const float dt = eng::Time::deltaTime();
  if (lockPlayer) {
    if (player)
      self.setLocalPosition(eng::MoveTowards(self.localPosition(), kClingSpot, kFlySpeed * dt));
  } else {
    if (self.parent()) self.SetParent(nullptr, true);
    self.Translate({kFlySpeed * dt, kFlySpeed * dt});
    if (!flyingOff) self.world().Destroy(&self, kFlyOffLifetime);
    flyingOff = true;
  }
  if (PlayerController::isDead)
    if (auto* own = self.Get<eng::AudioSource>()) own->setEnabled(false);
}

// Protection lasts 8.5 + 1.5 = 10 s. The flight begins at 8.5 s and schedules removal 5 s later,
// at about 13.5 s. Keep kFlyOffLifetime above kLeaveTime: the fairy must outlive this sequence for
// protectPlayer to be cleared.
eng::Sequence Fairy::Duration() {
  co_await eng::WaitSeconds(kStayTime);
  lockPlayer = false;
  co_await eng::WaitSeconds(kLeaveTime);
  // Ends the protection even when a later fairy still guards the player.
  protectPlayer = false;
  eng::GameObject& self = gameObject();
  if (auto* own = self.Get<eng::AudioSource>()) own->setEnabled(false);
  // The sound manager may have gone during the wait, so it is looked up again before its music is
  // switched on.
  if (soundManager && self.world().FindByName("SoundManager"))
    if (auto* music = soundManager->Get<eng::AudioSource>()) music->setEnabled(true);
}

}  // namespace game
