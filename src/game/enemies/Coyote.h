#pragma once
// A chaser: hidden until the player passes the spot above its marker (child 0), it springs in
// just beyond the left edge of the view and runs right after the player. The first hit stuns it
// for half a second; the second throws it off upside down, and half a second later it drops its
// `gamepad` item near where it died. It carries the tag "Enemy", so touching it is the player's
// contact handler's business and each hit scores as on any enemy.
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/Touchable.h"

namespace game {

class Coyote : public Touchable {
 public:
  // --- level data ---
  eng::TemplateRef gamepad;              // the item dropped after death
  const eng::AudioClip* clip = nullptr;  // death sound
  bool disableGamepad = false;

  static constexpr float kRunSpeed = 2;
  static constexpr float kStun = 0.5f;
  static constexpr eng::Vec2 kMarkerRay{0.86f, -0.5f};  // ray origin from the marker
  static constexpr float kMarkerRayLength = 2;
  static constexpr float kEnterLeftOf = 0.5f;  // how far beyond the view's left edge it appears
  static constexpr float kThrowUp = 150;
  static constexpr eng::Vec2 kDropOffset{2, 0.1f};
  static constexpr float kRemovalDelay = 3;

  static void Fields(eng::FieldTable<Coyote>& t);
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  // Alive, in play and stunned.
  bool TraceState(nlohmann::json& entry) const override;

  eng::Sequence IncreaseSpeed();
  eng::Sequence Gamepad();

  bool inPlay() const { return playerFound; }
  bool isDamaged() const { return damaged; }
  bool isDead() const { return isCreated; }
  float runSpeed() const { return speed; }

 private:
  float speed = kRunSpeed;
  bool playerFound = false;
  bool checkPlayer = true;
  bool damaged = false;
  bool isCreated = false;
  bool enableCol = false;
  bool dying = false;
  eng::SpriteRenderer* renderer = nullptr;
  eng::BoxCollider* collider = nullptr;
  eng::Rigidbody* rb = nullptr;
  eng::Animator* anim = nullptr;
  eng::AudioSource* source = nullptr;
  std::uint32_t playerMask = 0;
};

}  // namespace game
