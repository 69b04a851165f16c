#include "game/core/Touchable.h"

#include <array>
#include <optional>

#include "engine/core/World.h"
#include "game/core/Tags.h"

namespace game {

namespace {

// What a name says about an object, whatever it carries: the rules the game gives these names
// (a flame's red death and 200 points, the skull's red death, the icicle's blue one, the boss's
// body that does not break, the spit a weapon passes through) hold for every object so named,
// also an ordinary enemy a level calls "Skull". The rest comes from the object's own rules.
struct NamedRules {
  std::string_view name;
  std::optional<int> touchPoints;
  std::optional<std::string_view> deathTrigger;
  std::optional<ProjectileHit> projectileHit;
  std::optional<bool> breaksOnTouch;
};

const std::array<NamedRules, 5> kNamedRules{{
    {names::kRedFlame, 200, "redDeath", ProjectileHit::PassesThrough, std::nullopt},
    {names::kSkull, std::nullopt, "redDeath", std::nullopt, std::nullopt},
    {names::kIcicle, std::nullopt, "blueDeath", std::nullopt, std::nullopt},
    {names::kBossBody, std::nullopt, std::nullopt, ProjectileHit::Bounces, false},
    {names::kSnakeProjectile, std::nullopt, std::nullopt, ProjectileHit::PassesThrough,
     std::nullopt},
}};

}  // namespace

ContactRules ContactRulesOf(const eng::GameObject& object) {
  const auto* own = object.Get<Touchable>();
  ContactRules rules = own ? own->rules() : ContactRules{};
  for (const NamedRules& named : kNamedRules) {
    if (object.name() != named.name) continue;
    if (named.touchPoints) rules.touchPoints = *named.touchPoints;
    if (named.deathTrigger) rules.deathTrigger = *named.deathTrigger;
    if (named.projectileHit) rules.projectileHit = *named.projectileHit;
    if (named.breaksOnTouch) rules.breaksOnTouch = *named.breaksOnTouch;
    break;
  }
  return rules;
}

}  // namespace game

bool eng::FieldCodec<game::ProjectileHit>::Read(const Json& v, game::ProjectileHit& out,
                                                LoadContext&, std::string& err) {
  using game::ProjectileHit;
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
