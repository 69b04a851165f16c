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
#include "game/core/FoodValues.h"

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

// The standard a level's walk is held to, in world units: something to deal with or take on
// every screen, enemies from the first level on, and a walk of two to three minutes.
struct DensityRules {
  double viewWidth = 5.3;        // one screen across
  double longestEmpty = 5.3;     // no longer stretch without a challenge
  double perScreen = 2;          // challenges a screen, on average
  double longestNoEnemy = 10.6;  // no longer stretch without an enemy, when `enemies` is set
  bool enemies = true;
  double minLength = 120;  // start to exit of an ordinary level (a boss level: not checked)
  double maxLength = 180;
};

struct Options {
  FoodTable food;
  // Unset: the density of challenges is not measured (a map that is only checked for whether it
  // can be played through).
  std::optional<DensityRules> density;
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

// Where something is along x that a player must deal with or may take, beyond plain food.
struct Challenge {
  std::string what;  // "object 12 (enemies/Snail)", "pit", "plank"
  double minX = 0, maxX = 0;
  bool enemy = false;
};

struct Stretch {
  double from = 0, to = 0;
  double Length() const { return to - from; }
};

// The challenges of the walk from the start to the exit (a boss level: to the boss's left
// limit, the arena excepted).
struct Density {
  double fromX = 0, toX = 0;
  bool bossLevel = false;
  std::vector<Challenge> challenges;  // those on the walk, by x
  double screens = 0;
  double perScreen = 0;
  Stretch longestEmpty;                   // with no challenge
  std::optional<Stretch> longestNoEnemy;  // none when the walk has no enemy at all: the whole walk
};

struct Report {
  std::vector<std::string> faults;  // one line each, without the file name
  std::optional<Budget> budget;     // when the player and an exit were found
  std::optional<Density> density;   // when measured, with a player and an exit
  bool Ok() const { return faults.empty(); }
};

Report CheckLevel(const eng::TiledMap& map, const Options& options);

// The budget as one line: "vitality budget: lowest 4 at x 30.00 (30.0 s of 42.0 s)".
std::string DescribeBudget(const Budget& budget);

// "density: 2.4 challenges a screen (58 in 24.2 screens), longest empty stretch 4.20 (x …), …".
std::string DescribeDensity(const Density& density);

}  // namespace levelcheck
