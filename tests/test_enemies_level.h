#pragma once
// The enemies' fixture: the headless level of the vitality tests (camera at (1, 0.8), half-height
// 1.5, so the view spans x −1.67 … 3.67), ground, and either the real player or a stand-in: a
// box tagged and layered "Player" that the test moves by hand, for enemies that only look at the
// player and must not be stopped by its death.
#include "game/enemies/EnemyController.h"
#include "test_vitality_level.h"

namespace enemies_test {

using eng::Vec2;
using vitality_test::kFrame;

class EnemyLevel : public vitality_test::Level {
 public:
  // The stand-in player, its centre at `at`.
  eng::GameObject* StandIn(Vec2 at) {
    standIn = Box("Player", at, {0.2f, 0.4f}, "Player", "Player", true);
    return standIn;
  }
  template <class T>
  T* Enemy(const char* templ, Vec2 at) {
    eng::GameObject* o = Spawn(templ, at);
    T* kind = o ? o->Get<T>() : nullptr;
    EXPECT_TRUE(kind) << templ;
    return kind;
  }
  eng::GameObject& Camera() { return *world().FindWithTag("MainCamera"); }
  float ViewRight() { return eng::Camera::main()->ViewportToWorld({1, 1}).x; }
  // Something tagged "Projectile" arriving at `at` (a throw that lands there).
  void HitAt(Vec2 at) {
    auto* hit = Box("Hit", at, {0.1f, 0.1f}, "Items", "Projectile", true);
    world().Destroy(hit, 0.1f);
  }

  eng::GameObject* standIn = nullptr;
};

}  // namespace enemies_test
