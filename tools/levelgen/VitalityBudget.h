#pragma once
// Whether a player walking through a level at walking speed keeps enough vitality with the food
// placed: the meter drains one unit every few seconds and each piece of fruit refills some.

#include <vector>

namespace levelgen {

struct BudgetRules {
  int start = 11;           // the meter when the player appears
  double drainSeconds = 3;  // one unit lost this often
  double walkSpeed = 1;     // world units per second
  int refillCap = 15;       // fruit adds only while the meter is at or below this
  int full = 16;            // what milk sets
  int floor = 3;            // the budget fails if the meter would fall below this
};

struct Pickup {
  double x = 0;        // world units
  int vitality = 0;    // added by fruit; below 0, what running into an obstacle costs
  bool fills = false;  // milk: sets the meter full instead
  // Standing still here this long, e.g. for a moving platform to come back over a pit: the
  // meter drains on while the walker waits.
  double waitSeconds = 0;
};

struct BudgetResult {
  double fromX = 0, toX = 0;
  int lowest = 0;          // the lowest the meter reaches on the way
  double lowestAt = 0;     // where it first gets there
  bool exhausted = false;  // the meter reaches 0: the player dies before the end
  int end = 0;             // the meter on arrival
};

// Walks from fromX to toX at walking speed, taking every pickup in that stretch.
BudgetResult RunVitalityBudget(const std::vector<Pickup>& pickups, double fromX, double toX,
                               const BudgetRules& rules);

}  // namespace levelgen
