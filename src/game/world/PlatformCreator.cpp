/*
 * Makes platforms in a loop gated by isCreated: Update raises the flag and starts the sequence,
 * which spawns one copy, waits out the delay and lowers the flag for the next Update. The first
 * copy comes without a wait.
 */
#include "game/world/PlatformCreator.h"

#include <limits>

#include "engine/core/FieldCodecs.h"

namespace game {

void PlatformCreator::Fields(eng::FieldTable<PlatformCreator>& t) {
  t.Field("delay", &PlatformCreator::delay);
  t.Field("platformTemplate", &PlatformCreator::platformTemplate);
}

void PlatformCreator::Start() {
  isCreated = false;
  // A platform every frame would pile them up on each other.
  delay = eng::LimitLevelData(*this, "delay", delay, kMinDelay, std::numeric_limits<float>::max());
  if (platformTemplate.empty())
    eng::LogLevelDataError("\"" + gameObject().name() +
                           "\": PlatformCreator.platformTemplate is not set; nothing is made");
}

void PlatformCreator::Update() {
  if (isCreated || platformTemplate.empty()) return;
  // Without this, each frame during the wait would start another sequence.
  isCreated = true;
  StartSequence("CreatePlatform", CreatePlatform());
}

eng::Sequence PlatformCreator::CreatePlatform() {
  eng::GameObject& self = gameObject();
  self.world().Instantiate(platformTemplate, self.position(), &self);
  co_await eng::WaitSeconds(delay);
  isCreated = false;
}

}  // namespace game
