#pragma once
// What touching an object means to the player and to a thrown weapon, carried by the object
// itself and nothing else: not its name, not its kind. Every enemy kind, the snake's spit and the
// flames derive from Touchable and set their own defaults; objects whose behaviour is something
// else (the boss's body, an icicle) carry a plain Touchable beside it in their template. Level
// data may change the rules per object. The player's contact handler and the projectile read
// these rules instead of testing what the object is.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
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

  // The object's state in its entry of the enemies' trace (kind, name and position are written
  // already). False: nothing to show there, for plain rules on an object whose behaviour another
  // trace group shows (the boss's body in "boss", an icicle in the world's).
  virtual bool TraceState(nlohmann::json& /*entry*/) const { return false; }

 protected:
  // For hazards that are live and in play from their first frame to their last.
  static bool TraceAlwaysLive(nlohmann::json& entry);
};

// The rules of the object's Touchable, else an ordinary enemy's.
ContactRules ContactRulesOf(const eng::GameObject& object);

}  // namespace game

// "kills", "passes" or "bounces"; anything else is refused with the loader's message.
template <>
struct eng::FieldCodec<game::ProjectileHit> {
  static bool Read(const Json& v, game::ProjectileHit& out, LoadContext&, std::string& err);
};
