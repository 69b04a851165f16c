#pragma once
// What touching an object means to the player and to a thrown weapon, carried by the object
// itself. Every enemy kind, the snake's spit and the flames derive from Touchable and set their
// own defaults; level data may change them per object. The player's contact handler and the
// projectile read these rules instead of testing the object's kind.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Fields.h"

namespace game {

// What a thrown weapon does to an "Enemy"-tagged object (and the fireball to an obstacle).
enum class ProjectileHit : std::uint8_t {
  Kills,          // scores `hitPoints`, the weapon is spent; the object runs its own death
  PassesThrough,  // nothing happens to either
  Bounces,        // the hammer bounces off without a sound, the fireball is spent; no points
};

struct ContactRules {
  int touchPoints = 50;                     // a skater or a protected player breaks it for this
  std::string_view deathTrigger = "death";  // the player's animator trigger when it kills
  ProjectileHit projectileHit = ProjectileHit::Kills;
  int hitPoints = 50;  // per hit of a thrown weapon (Kills only)
  // A skater or a protected player breaks it. The boss's body and head do not break: a skater
  // hops off them and a protected player is spared, and the fight goes on.
  bool breaksOnTouch = true;
};

class Touchable : public eng::Behaviour {
 public:
  // --- level data ---
  int touchPoints = 50;
  std::string deathTrigger = "death";                  // "death", "redDeath" or "blueDeath"
  ProjectileHit projectileHit = ProjectileHit::Kills;  // level data: "kills", "passes", "bounces"
  int hitPoints = 50;
  bool breaksOnTouch = true;  // false: a skater hops off it and a protected player is spared

  static void Fields(eng::FieldTable<Touchable>& t) { ContactFields(t); }
  // For the field tables of derived kinds.
  template <class C>
  static void ContactFields(eng::FieldTable<C>& t) {
    t.Field("touchPoints", &Touchable::touchPoints);
    t.Field("deathTrigger", &Touchable::deathTrigger);
    t.Field("projectileHit", &Touchable::projectileHit);
    t.Field("hitPoints", &Touchable::hitPoints);
    t.Field("breaksOnTouch", &Touchable::breaksOnTouch);
  }

  ContactRules rules() const {
    return {touchPoints, deathTrigger, projectileHit, hitPoints, breaksOnTouch};
  }
};

// The rules of the object's Touchable; for an object without one, those of its name (objects that
// other behaviours name, such as a falling icicle or the boss's body), else an ordinary enemy's.
ContactRules ContactRulesOf(const eng::GameObject& object);

}  // namespace game

// "kills", "passes" or "bounces"; anything else is refused with the loader's message.
template <>
struct eng::FieldCodec<game::ProjectileHit> {
  static bool Read(const Json& v, game::ProjectileHit& out, LoadContext&, std::string& err);
};
