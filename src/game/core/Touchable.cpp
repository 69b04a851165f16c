/*
 * Finds the contact rules of a touched object, from its own component or from a table by name, and
 * parses the projectile rule in level data.
 */
#include "game/core/Touchable.h"

#include <array>

#include "engine/core/World.h"
#include "game/core/Tags.h"

namespace game {

namespace {

// Values left off the end of a row keep the ContactRules defaults, so only the row ending in false
// turns breaksOnTouch off.
struct NamedRules {
  std::string_view name;
  ContactRules rules;
};

// Objects known by the name their behaviour gives them, for those that carry no rules of their own.
constexpr std::array<NamedRules, 5> kNamedRules{{
    {names::kRedFlame, {200, "redDeath", ProjectileHit::PassesThrough, 0}},
    {names::kSkull, {50, "redDeath", ProjectileHit::Kills, 50}},
    {names::kIcicle, {50, "blueDeath", ProjectileHit::Kills, 50}},
    {names::kBossBody, {50, "death", ProjectileHit::Bounces, 0, false}},
    {names::kSnakeProjectile, {50, "death", ProjectileHit::PassesThrough, 0}},
}};

}  // namespace

ContactRules ContactRulesOf(const eng::GameObject& object) {
  // The component wins over the name. The deathTrigger returned is a view into its string, so the
  // rules must not outlive the component.
  if (const auto* own = object.Get<Touchable>()) return own->rules();
  for (const NamedRules& named : kNamedRules)
    if (object.name() == named.name) return named.rules;
  return {};
}

}  // namespace game

bool eng::FieldCodec<game::ProjectileHit>::Read(const Json& v, game::ProjectileHit& out,
                                                LoadContext&, std::string& err) {
  using game::ProjectileHit;
  // A value that is not a string becomes empty text and ends in the error branch, which leaves out
  // unchanged.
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
