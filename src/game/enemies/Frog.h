#pragma once
// Jumps at the player. A normal frog leaps left when the player comes within 1 unit, and again
// 0.5 s after each landing while the player is to its left; a reverse frog waits until the player
// has passed it by more than 0.5 units and leaps right after it, 0.2 s after each landing. A
// frog without its shell shows its damaged look.
#include <cstdint>

#include "game/enemies/EnemyController.h"

namespace game {

class Frog : public EnemyController {
 public:
  // --- level data ---
  bool canJump = true;
  bool reverseFrog = false;

  static constexpr float kReach = 1;             // the player within this radius starts it
  static constexpr float kReverseMargin = 0.5f;  // how far past it the player must be
  static constexpr eng::Vec2 kLeap{-70, 150};
  static constexpr eng::Vec2 kReverseLeap{100, 200};

  static void Fields(eng::FieldTable<Frog>& t);
  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnCollisionExit(const eng::Collision& collision) override;
  // The base's, then whether it has leapt and its landings.
  bool TraceState(nlohmann::json& entry) const override;

  eng::Sequence Jump();
  eng::Sequence JumpReverse();

  bool hasJumped() const { return jumped; }
  int landings() const { return landings_; }

 private:
  void StartKind() override;
  void UpdateKind(float dt) override;
  void OnWeaponHit() override;
  void Landed();
  void Leap(eng::Vec2 push);

  bool jumped = false;
  eng::GameObject* player = nullptr;
  std::uint32_t playerMask = 0;
  int landings_ = 0;
  std::uint64_t leapStep_ = 0;  // the physics step that applies the latest leap
};

}  // namespace game
