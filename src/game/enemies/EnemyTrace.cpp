/*
 * Writes the state of the enemies and of the boss fight into one trace line as JSON, found through
 * the tag index and the current() pointers. TraceEnemies lets each Touchable write its own fields
 * before the shared ones are added, while TraceBoss gathers boss, head, flames and music into a
 * single object.
 */
#include "game/enemies/EnemyTrace.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/core/Tags.h"
#include "game/core/Touchable.h"
#include "game/enemies/Boss.h"
#include "game/enemies/BossHead.h"
#include "game/enemies/BossProjectile.h"
#include "game/enemies/BossThemeManager.h"

namespace game {

void TraceEnemies(const eng::World& world, nlohmann::json& line) {
  nlohmann::json& enemies = line["enemies"];
  enemies = nlohmann::json::array();
  // A tag index look-up, not a scene search; the buffer is kept between frames.
  static std::vector<eng::GameObject*> tagged;
  world.FindAllWithTag(tags::kEnemy, tagged);
  for (const eng::GameObject* object : tagged) {
    const auto* touchable = object->Get<Touchable>();
    if (!touchable) continue;
    nlohmann::json e;
    // A false result leaves the object out of the list; e is a fresh value each time round, so
    // nothing already written carries over.
    if (!touchable->TraceState(e)) continue;
    e["kind"] = touchable->typeName();
    e["name"] = object->name();
    e["position"] = {object->position().x, object->position().y};
    enemies.push_back(std::move(e));
  }
}

void TraceBoss(const eng::World&, nlohmann::json& line) {
  const Boss* boss = Boss::current();
  const BossThemeManager* theme = BossThemeManager::current();
  nlohmann::json& b = line["boss"];
  if (!boss && !theme) {
    b = nullptr;  // not a boss level
    return;
  }
  if (boss) {
    const eng::GameObject& body = boss->gameObject();
    b["state"] = Boss::StateName(boss->state());
    b["position"] = {body.position().x, body.position().y};
    b["step"] = boss->stepDirection();
    b["flamesThrown"] = boss->flamesThrown();
    if (const BossHead* head = boss->head()) {
      b["life"] = head->life;
      b["headHits"] = head->hits();
    }
  }
  b["headDead"] = Run().flags.bossHeadDead;
  b["flames"] = BossProjectile::alive();
  if (theme) {
    // Indexed by the value of BossThemeManager::Music, so the order must match the enum: Silent is
    // 2 and gives "silent".
    static constexpr const char* kMusic[] = {"stage", "boss", "silent"};
    b["music"] = kMusic[static_cast<int>(theme->music())];
  } else {
    b["music"] = nullptr;
  }
}

}  // namespace game
