/*
 * Writes a snapshot of the active world objects into one trace line as JSON. TraceWorld walks the
 * scene once, recognises each object by the component it carries, and sorts it into one of five
 * lists. Item supplies the fields that simple kinds share, At rounds the positions, and a kind
 * with a state of its own adds it afterwards. The lists are moved under "world" at the end; the
 * objects themselves are only read.
 */
#include "game/world/WorldTrace.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/Boulder.h"
#include "game/world/Egg.h"
#include "game/world/EggSpawn.h"
#include "game/world/ExtraLife.h"
#include "game/world/Fairy.h"
#include "game/world/Flower.h"
#include "game/world/HiddenPot.h"
#include "game/world/Icicle.h"
#include "game/world/Jumper.h"
#include "game/world/Key.h"
#include "game/world/MovingPlatform.h"
#include "game/world/Pot.h"
#include "game/world/Ring.h"
#include "game/world/WaterSplash.h"

namespace game {

namespace {

// Positions to a thousandth of a unit keep the lines short and stable.
nlohmann::json At(eng::Vec2 p) {
  // Rounded as a double: 1.23456 becomes 1235 / 1000 and prints as 1.235, where a float widened to
  // the JSON double would print a long tail of digits.
  auto round = [](float v) { return std::round(double(v) * 1000) / 1000; };
  return {round(p.x), round(p.y)};
}

nlohmann::json Item(const char* kind, const eng::GameObject& o) {
  return {{"kind", kind}, {"name", o.name()}, {"position", At(o.position())}};
}

}  // namespace

void TraceWorld(const eng::World& world, nlohmann::json& line) {
  nlohmann::json eggs = nlohmann::json::array();
  nlohmann::json platforms = nlohmann::json::array();
  nlohmann::json collectibles = nlohmann::json::array();
  nlohmann::json hazards = nlohmann::json::array();
  nlohmann::json pools = nlohmann::json::array();
  // Only while tracing: one pass over the scene's objects.
  for (const auto& object : world.objects()) {
    const eng::GameObject& o = *object;
    if (o.destroyed() || !o.activeInHierarchy()) continue;
    // The first match in this chain wins, so an object with two of these components is listed
    // once, under the earlier one.
    if (auto* egg = o.Get<Egg>()) {
      eggs.push_back({{"name", o.name()},
                      {"state", egg->isCracked() ? "cracked" : "normal"},
                      {"kicked", egg->kicked()},
                      {"position", At(o.position())}});
    } else if (auto* zone = o.Get<EggSpawn>()) {
      // The later stage is asked first: a zone that is both armed and fired reads "revealed".
      eggs.push_back({{"name", o.name()},
                      {"state", zone->fired()   ? "revealed"
                                : zone->armed() ? "armed"
                                                : "hidden"},
                      {"position", At(o.position())}});
    } else if (auto* platform = o.Get<MovingPlatform>()) {
      platforms.push_back({{"name", o.name()},
                           {"position", At(o.position())},
                           {"waypoint", platform->waypointIndex()},
                           {"moving", platform->canMove},
                           {"passengers", platform->passengers().size()}});
    } else if (auto* ring = o.Get<Ring>()) {
      auto item = Item("ring", o);
      item["collected"] = ring->collected();
      collectibles.push_back(item);
    } else if (o.Get<Pot>()) {
      collectibles.push_back(Item("pot", o));
    } else if (o.Get<Flower>()) {
      collectibles.push_back(Item("flower", o));
    } else if (o.Get<Key>()) {
      collectibles.push_back(Item("key", o));
    } else if (o.Get<ExtraLife>()) {
      collectibles.push_back(Item("extraLife", o));
    } else if (auto* fairy = o.Get<Fairy>()) {
      auto item = Item("fairy", o);
      item["attached"] = fairy->attached();
      collectibles.push_back(item);
    } else if (auto* icicle = o.Get<Icicle>()) {
      auto item = Item("icicle", o);
      // Same order here: an icicle that fell and then broke reads "shattered" even if falling()
      // still holds.
      item["state"] = icicle->shattered() ? "shattered" : icicle->falling() ? "falling" : "hanging";
      hazards.push_back(item);
    } else if (auto* boulder = o.Get<Boulder>()) {
      auto item = Item("boulder", o);
      item["state"] = boulder->rolling() ? "rolling" : "waiting";
      hazards.push_back(item);
    } else if (auto* pool = o.Get<WaterSplash>()) {
      const auto* art = o.Get<eng::SpriteRenderer>();
      // The sprite key is written even without a renderer or sprite, as an empty text, so the
      // entries keep one shape.
      pools.push_back({{"name", o.name()},
                       {"position", At(o.position())},
                       {"sprite", art && art->sprite ? art->sprite->name : std::string()},
                       {"surfaceFrame", pool->surfaceFrame()}});
    } else if (auto* spring = o.Get<Jumper>()) {
      auto item = Item("spring", o);
      item["state"] = spring->loaded() ? "loaded" : "released";
      hazards.push_back(item);
    }
    // Outside the chain on purpose: an object already listed above can also be a hidden pot. It
    // counts only while its frog is set.
    if (auto* hidden = o.Get<HiddenPot>(); hidden && hidden->frog) {
      auto item = Item("hiddenPot", o);
      item["jumpCount"] = hidden->jumpCount;
      collectibles.push_back(item);
    }
  }
  // Creates the key if it is absent. Empty lists are written too, so a reader finds all five keys
  // on every traced line.
  nlohmann::json& out = line["world"];
  out["eggs"] = std::move(eggs);
  out["platforms"] = std::move(platforms);
  out["collectibles"] = std::move(collectibles);
  out["hazards"] = std::move(hazards);
  out["pools"] = std::move(pools);
}

}  // namespace game
