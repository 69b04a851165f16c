#include "game/core/RunState.h"

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/core/PlayerController.h"
#include "game/core/SaveData.h"
#include "game/core/Tags.h"

namespace game {

namespace {

void Put(nlohmann::json& out, bool v) {
  out = v;
}
void Put(nlohmann::json& out, int v) {
  out = v;
}
void Put(nlohmann::json& out, Weapon w) {
  out = WeaponNumber(w);
}
void Put(nlohmann::json& out, eng::Vec2 v) {
  out = {v.x, v.y};
}
// The game is flat: z is always 0 and left out.
void Put(nlohmann::json& out, const Vec3& v) {
  out = {v.x, v.y};
}
template <class Group>
requires std::is_class_v<Group>
void Put(nlohmann::json& out, const Group& group) {
  ForEachField(group, [&](const char* name, const auto& field) { Put(out[name], field); });
}

}  // namespace

GameState& State() {
  // Made on first use, so a behaviour constructed during static start-up finds it ready.
  static GameState state;
  return state;
}

void ResetRunState() {
  State() = GameState{};
}

void WriteRunState(const RunState& state, nlohmann::json& out) {
  ForEachField(state, [&](const char* name, const auto& field) { Put(out[name], field); });
}

void TraceRun(const eng::World&, nlohmann::json& line) {
  WriteRunState(Run(), line["run"]);
}

void TraceSave(const eng::World&, nlohmann::json& line) {
  // The saved record as the game reads it (served from memory after the first read), so a
  // replay can check what a play left in the save file.
  if (const std::optional<GameData> saved = SaveData::LoadGame()) {
    nlohmann::json& s = line["save"];
    for (std::size_t i = 0; i < GameData::kMembers.size(); ++i)
      s[std::string(GameData::kMemberNames[i])] = (*saved).*GameData::kMembers[i];
  } else {
    line["save"] = nullptr;
  }
}

void TracePlayer(const eng::World& world, nlohmann::json& line) {
  // By tag: an index look-up, not a scene search.
  eng::GameObject* player = world.FindWithTag(tags::kPlayer);
  if (!player) return;
  nlohmann::json& p = line["player"];
  p["position"] = {player->position().x, player->position().y};
  p["facing"] = player->localScale().x < 0 ? -1 : 1;
  if (auto* pc = player->Get<PlayerController>()) {
    p["shooting"] = pc->isShooting();
    p["tackled"] = pc->isTackled();
  }
  p["projectiles"] = world.CountWithTag(tags::kProjectile);
  if (auto* c = player->Get<Controller2D>()) {
    const CollisionInfo& k = c->collisions;
    p["collisions"] = {{"above", k.above},
                       {"below", k.below},
                       {"left", k.left},
                       {"right", k.right},
                       {"faceDir", k.faceDir},
                       {"climbingSlope", k.climbingSlope},
                       {"descendingSlope", k.descendingSlope},
                       {"slopeAngle", k.slopeAngle}};
  }
}

}  // namespace game
