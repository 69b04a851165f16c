/*
 * Gives contact code one set of rules for whatever was hit, with defaults when the object carries
 * none, and turns the level data's word for a weapon hit into its enum value.
 */
#include "game/core/Touchable.h"

#include <nlohmann/json.hpp>

#include "engine/core/World.h"

namespace game {

ContactRules ContactRulesOf(const eng::GameObject& object) {
  const auto* own = object.Get<Touchable>();
  // deathTrigger in the result is a view into the component's own string, so use the rules while
  // the object lives.
  return own ? own->rules() : ContactRules{};
}

bool Touchable::TraceAlwaysLive(nlohmann::json& entry) {
  entry["alive"] = true;
  entry["activated"] = true;
  return true;
}

}  // namespace game

bool eng::FieldCodec<game::ProjectileHit>::Read(const Json& v, game::ProjectileHit& out,
                                                LoadContext&, std::string& err) {
  using game::ProjectileHit;
  // A non-string becomes empty text, which ends in the refusal below with `out` untouched.
  const std::string text = v.is_string() ? v.get<std::string>() : std::string();
  if (text == "kills") {
    out = ProjectileHit::Kills;
  } else if (text == "passes") {
    out = ProjectileHit::PassesThrough;
  } else if (text == "bounces") {
    out = ProjectileHit::Bounces;
  } else {
    err = "expected \"kills\", \"passes\" or \"bounces\", got " +
          (v.is_string() ? "\"" + text + "\"" : std::string(JsonTypeName(v)));
    return false;
  }
  return true;
}
