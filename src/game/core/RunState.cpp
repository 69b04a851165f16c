/*
 * Sets the shared statics back to their starting values, and writes them with the saved record and
 * the player's condition into one JSON trace line. Both functions read or write the statics
 * through their classes, so neither needs a player in the scene. Without one, the trace just lacks
 * its player group.
 */
#include "game/core/RunState.h"

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/core/Controls.h"
#include "game/core/PlayerController.h"
#include "game/enemies/BossHead.h"
#include "game/flow/SaveData.h"
#include "game/ui/DragButtonHover.h"
#include "game/ui/PlayPause.h"
#include "game/ui/SettingsManager.h"
#include "game/world/Eggplant.h"
#include "game/world/Fairy.h"
#include "game/world/Flower.h"
#include "game/world/Key.h"
#include "game/world/Pot.h"
#include "game/world/Ring.h"
#include "monetization/MonetizationTrace.h"

namespace game {

// Touches statics only: what a live PlayerController keeps per object, such as its tackled and
// shooting flags, stays as it is. A lifeCount of 0 is not game over, which takes a negative count.
void ResetRunState() {
  PlayerController::input = {};
  PlayerController::velocity = {};
  PlayerController::skating = false;
  PlayerController::projectileNo = 0;
  PlayerController::isDead = false;
  PlayerController::levelCleared = false;
  PlayerController::vitalityCount = 0;
  PlayerController::decreaseVitality = false;
  PlayerController::eggplantActive = false;
  PlayerController::score = 0;
  PlayerController::lifeCount = 0;

  Controls::dirLeft = false;
  Controls::dirRight = false;
  Controls::canJump = false;
  Controls::jump = false;
  Controls::canShoot = false;
  Controls::shoot = false;
  Controls::sprinting = false;

  Eggplant::lockPlayer = false;
  Fairy::protectPlayer = false;
  Flower::doublePoints = false;
  Key::enableBonusStage = false;
  Pot::potCollected = false;
  Ring::ringCount = 0;
  BossHead::isDead = false;
  PlayPause::paused = false;
  SettingsManager::saved = false;
  DragButtonHover::position = {};
}

void TraceRunState(const eng::World& world, nlohmann::json& line) {
  using P = PlayerController;
  // Indexing a non-const json by a missing key creates it, so this adds the group and the
  // reference then fills it in place.
  nlohmann::json& run = line["run"];
  run["input"] = {P::input.x, P::input.y};
  run["velocity"] = {P::velocity.x, P::velocity.y};
  run["skating"] = P::skating;
  run["projectileNo"] = P::projectileNo;
  run["isDead"] = P::isDead;
  run["levelCleared"] = P::levelCleared;
  run["vitalityCount"] = P::vitalityCount;
  run["decreaseVitality"] = P::decreaseVitality;
  run["eggplantActive"] = P::eggplantActive;
  run["score"] = P::score;
  run["lifeCount"] = P::lifeCount;
  // A braced list whose entries are all pairs starting with a string becomes a JSON object, while
  // the plain numbers of input and velocity above become two-element arrays.
  run["controls"] = {{"dirLeft", Controls::dirLeft},    {"dirRight", Controls::dirRight},
                     {"canJump", Controls::canJump},    {"jump", Controls::jump},
                     {"canShoot", Controls::canShoot},  {"shoot", Controls::shoot},
                     {"sprinting", Controls::sprinting}};
  run["flags"] = {
      {"lockPlayer", Eggplant::lockPlayer},     {"protectPlayer", Fairy::protectPlayer},
      {"doublePoints", Flower::doublePoints},   {"enableBonusStage", Key::enableBonusStage},
      {"potCollected", Pot::potCollected},      {"ringCount", Ring::ringCount},
      {"bossHeadDead", BossHead::isDead},       {"paused", PlayPause::paused},
      {"settingsSaved", SettingsManager::saved}};

  // The saved record as the game reads it (served from memory after the first read), so a
  // replay can check what a play left in the save file.
  if (const std::optional<GameData> saved = SaveData::LoadGame()) {
    nlohmann::json& s = line["save"];
    // The two tables run in parallel: entry i of kMemberNames labels the value that the member
    // pointer at i reads, so their orders must match.
    for (std::size_t i = 0; i < GameData::kMembers.size(); ++i)
      s[std::string(GameData::kMemberNames[i])] = (*saved).*GameData::kMembers[i];
  } else {
    // Written as null rather than left out, so the key is there in both cases.
    line["save"] = nullptr;
  }

  TavroMonetization::TraceMonetization(world, line);

  // By tag: an index look-up, not a scene search.
  eng::GameObject* player = world.FindWithTag("Player");
  // Returns before the "player" key is indexed, since indexing alone would create the group.
  if (!player) return;
  nlohmann::json& p = line["player"];
  p["position"] = {player->position().x, player->position().y};
  // Facing left is a negative scale x and 0 counts as right: scales of -0.5, 0 and 1 give -1, 1
  // and 1.
  p["facing"] = player->localScale().x < 0 ? -1 : 1;
  if (auto* pc = player->Get<PlayerController>()) {
    p["shooting"] = pc->isShooting();
    p["tackled"] = pc->isTackled();
  }
  p["projectiles"] = world.CountWithTag("Projectile");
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
