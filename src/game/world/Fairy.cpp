#include "game/world/Fairy.h"

#include <vector>

#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"
#include "game/world/SoundManager.h"

namespace game {
namespace {

// The level music may sit on the manager's object or, as the stage templates have it, on its
// children "Intro" and "Theme".
void MusicSources(eng::GameObject& o, std::vector<eng::AudioSource*>& out) {
  o.GetAll(out);
  for (auto* child : o.children())
    MusicSources(*child, out);
}

// The piece the music starts again with: the manager's intro, else the first source found.
eng::AudioSource* FirstMusicSource(eng::GameObject& o) {
  if (auto* manager = o.Get<SoundManager>(); manager && manager->introSource)
    return manager->introSource.get();
  std::vector<eng::AudioSource*> sources;
  MusicSources(o, sources);
  return sources.empty() ? nullptr : sources.front();
}

}  // namespace

void Fairy::Fields(eng::FieldTable<Fairy>&) {}

void Fairy::Start() {
  eng::GameObject& self = gameObject();
  lockPlayer = true;
  player = self.world().FindWithTag(tags::kPlayer);
  if (player) {
    self.setLocalScale(player->localScale());
    self.SetParent(player, true);
  } else {
    eng::LogLevelDataError("fairy \"" + self.name() + "\": no object tagged \"Player\" to guard");
  }
  Run().flags.protectPlayer = true;
  StartSequence("Duration", Duration());
  // The level music makes way for the fairy's tune.
  soundManager = eng::MakeRef(self.world().FindByName(names::kSoundManager));
  if (soundManager) {
    std::vector<eng::AudioSource*> sources;
    MusicSources(*soundManager, sources);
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
  if (Run().isDead)
    if (auto* own = self.Get<eng::AudioSource>()) own->setEnabled(false);
}

eng::Sequence Fairy::Duration() {
  co_await eng::WaitSeconds(kStayTime);
  lockPlayer = false;
  co_await eng::WaitSeconds(kLeaveTime);
  // Ends the protection even when a later fairy still guards the player.
  Run().flags.protectPlayer = false;
  eng::GameObject& self = gameObject();
  if (auto* own = self.Get<eng::AudioSource>()) own->setEnabled(false);
  if (soundManager && self.world().FindByName(names::kSoundManager))
    if (auto* music = FirstMusicSource(*soundManager)) music->setEnabled(true);
}

}  // namespace game
