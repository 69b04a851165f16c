#pragma once
// Checks that a level map holds what the game needs to be played through: the player, the camera
// target and its guide track, checkpoints with start slots, an exit, "Borders" below every pit,
// the HUD, and enough fruit to reach the exit at walking speed. docs/levelcheck.md explains each
// check for level designers.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/TiledMap.h"
#include "game/world/FoodValues.h"

namespace levelcheck {

// What eating one object of a class does to vitality: `set` replaces it (milk), otherwise `add`
// is added while vitality is at most `addLimit` (fruit does nothing on a nearly full meter).
struct FoodEffect {
  int add = 0;
  std::optional<int> set;
};

struct FoodTable {
  std::map<std::string, FoodEffect> byClass;  // "items/Apple" -> effect
  int addLimit = game::FoodValues::kFruitAddLimit;
};

// The food among the templates under `templateDir` (assets/templates), with what the game makes
// each do: a template with a "Fruits" component adds the units of its points label, one with a
// "Milk" component fills the meter. A folder that cannot be read gives nothing and the reason.
std::optional<FoodTable> FoodFromTemplates(const std::string& templateDir, std::string* error);

struct Options {
  FoodTable food;
  // assets/templates: object classes are looked up here for their tag, layer, children and
  // component fields. Empty: only what the map itself says is used.
  std::string templateDir;
  double walkSpeed = 1;      // units per second
  int startVitality = 11;    // the player's meter at creation
  double drainInterval = 3;  // seconds per lost unit
};

// The walk from the player's start to the exit.
struct Budget {
  double startX = 0;
  double exitX = 0;
  double totalTime = 0;  // seconds from the start to the exit
  int lowest = 0;        // lowest vitality on the way
  double lowestX = 0;
  double lowestTime = 0;
  bool runsOut = false;  // vitality reaches 0 before the exit (at lowestX)
};

struct Report {
  std::vector<std::string> faults;  // one line each, without the file name
  std::optional<Budget> budget;     // when the player and an exit were found
  bool Ok() const { return faults.empty(); }
};

Report CheckLevel(const eng::TiledMap& map, const Options& options);

// The budget as one line: "vitality budget: lowest 4 at x 30.00 (30.0 s of 42.0 s)".
std::string DescribeBudget(const Budget& budget);

}  // namespace levelcheck
