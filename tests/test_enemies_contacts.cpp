// What a touch means is carried by the touched object: every object a template tags "Enemy"
// carries its own contact rules, so none falls back to an ordinary enemy's by accident.
#include <filesystem>
#include <string>

#include "game/core/Touchable.h"
#include "support/expected_log.h"
#include "test_enemies_level.h"

namespace {

namespace fs = std::filesystem;
using enemies_test::EnemyLevel;

void ExpectRulesOnEveryEnemy(const eng::GameObject& o, const std::string& where) {
  if (o.tag() == "Enemy") {
    EXPECT_TRUE(o.Get<game::Touchable>()) << where << ": tagged \"Enemy\" without contact rules";
  }
  for (const eng::GameObject* child : o.children())
    ExpectRulesOnEveryEnemy(*child, where + "/" + child->name());
}

TEST(EnemiesContacts, EveryEnemyInATemplateCarriesItsOwnRules) {
  // Built alone, the bosses miss their arena's save holder and the pot rock its pot.
  test_support::ExpectedLog alone({"no SaveManager on \"Canvas\"", "HiddenPot.pot is not set"});
  const fs::path root = fs::path(TIDELARK_SOURCE_ASSETS) / "templates";
  int enemies = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".json") continue;
    std::string name = fs::relative(entry.path(), root).replace_extension().generic_string();
    if (name.rfind("enemies/", 0) != 0 && name.rfind("items/", 0) != 0 &&
        name.rfind("world/", 0) != 0)
      continue;
    EnemyLevel level;
    eng::GameObject* o = level.world().Instantiate(eng::TemplateRef{name}, {0, 0});
    ASSERT_TRUE(o) << name;
    if (o->tag() == "Enemy") ++enemies;
    ExpectRulesOnEveryEnemy(*o, name);
  }
  EXPECT_GT(enemies, 20) << "the templates were found";
}

}  // namespace
