#pragma once
// The fairy out of an egg: the moment it appears it flies to the player and stays just behind and
// above it, protecting the player from enemies and obstacles for 10 seconds. Its tune plays in
// place of the level music, which it mutes and gives back when protection ends. For the last
// 1.5 s it is already flying off.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace game {

class Fairy : public eng::Behaviour {
 public:
  // The protection is the run state's flags.protectPlayer (RunState.h).

  static constexpr float kFlySpeed = 2;
  static constexpr eng::Vec2 kClingSpot{-0.2f, 0.2f};
  static constexpr float kStayTime = 8.5f;   // then it flies off...
  static constexpr float kLeaveTime = 1.5f;  // ...and protects this much longer
  static constexpr float kFlyOffLifetime = 5;

  static void Fields(eng::FieldTable<Fairy>& t);
  void Start() override;
  void Update() override;
  eng::Sequence Duration();

  bool attached() const { return lockPlayer; }

 private:
  eng::GameObject* player = nullptr;
  eng::Ref<eng::GameObject> soundManager;
  bool lockPlayer = false;
  bool flyingOff = false;
};

}  // namespace game
