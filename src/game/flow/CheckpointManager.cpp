/*
 * Places the player at the start point of the saved checkpoint when the scene starts, and moves
 * the optional target to match. SlotOf turns the checkpoint number into an index shared by childs
 * and targetYPos.
 */
#include "game/flow/CheckpointManager.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/platform/NumberText.h"
#include "game/core/SaveData.h"

namespace game {

void CheckpointManager::Fields(eng::FieldTable<CheckpointManager>& t) {
  t.Field("player", &CheckpointManager::player);
  t.Field("target", &CheckpointManager::target);
  t.Field("childs", &CheckpointManager::childs);
  t.Field("targetYPos", &CheckpointManager::targetYPos);
}

void CheckpointManager::Start() {
  auto saved = SaveData::LoadGame();
  int slot = SlotOf(saved ? saved->checkPoint : 0);
  // An unknown number leaves the player where the level puts it, without a log entry.
  if (slot < 0) return;
  auto index = static_cast<size_t>(slot);
  // Both lists must reach the slot: slot 2 needs three entries in each.
  if (index >= childs.size() || !childs[index] || index >= targetYPos.size()) {
    eng::LogLevelDataError("CheckpointManager \"" + gameObject().name() +
                           "\": no start point for slot " + eng::IntToText(slot) +
                           " (childs and targetYPos need one each); the " +
                           "player stays where the level puts it");
    return;
  }
  if (!player) {
    eng::LogLevelDataError("CheckpointManager \"" + gameObject().name() + "\": no player set");
    return;
  }
  player->setPosition(childs[index]->position());
  // Must follow the player's move, since the target takes its x from the new position.
  if (target) target->setPosition({player->position().x, targetYPos[index]});
}

}  // namespace game
