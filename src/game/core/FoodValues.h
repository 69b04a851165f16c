#pragma once
// What food (and a tackle) does to the vitality meter. The game's fruit, milk and tackle and the
// level checker's vitality budget all read this table.
#include <string_view>

namespace game {

struct FoodValues {
  // Fruit tops the meter up, past a full one, but only from this or less.
  static constexpr int kFruitAddLimit = 15;
  // Milk fills the meter to this, whatever it held.
  static constexpr int kFullMeter = 16;
  // Running into an obstacle (a rock) knocks the player back and costs this much.
  static constexpr int kTackleCost = 2;

  // Units a fruit adds, by the points label it shows ("50", "100", "200"); none for others.
  static constexpr int FruitUnits(std::string_view label) {
    return label == "50" ? 1 : label == "100" ? 2 : label == "200" ? 3 : 0;
  }
};

}  // namespace game
