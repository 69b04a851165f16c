#include "levelgen/VitalityBudget.h"

#include <algorithm>
#include <cmath>

namespace levelgen {

BudgetResult RunVitalityBudget(const std::vector<Pickup>& pickups, double fromX, double toX,
                               const BudgetRules& rules) {
  std::vector<Pickup> ahead;
  for (const Pickup& p : pickups)
    if (p.x >= fromX && p.x <= toX) ahead.push_back(p);
  std::stable_sort(ahead.begin(), ahead.end(),
                   [](const Pickup& a, const Pickup& b) { return a.x < b.x; });

  BudgetResult r;
  r.fromX = fromX;
  r.toX = toX;
  int meter = rules.start;
  r.lowest = meter;
  r.lowestAt = fromX;
  const double drainStep = rules.drainSeconds * rules.walkSpeed;  // distance per unit lost
  double nextDrain = fromX + drainStep;
  std::size_t next = 0;
  double at = fromX;  // where the walker is
  auto take = [&](const Pickup& p) {
    at = p.x;
    nextDrain -= p.waitSeconds * rules.walkSpeed;  // the drains come sooner along the way
    if (p.fills)
      meter = rules.full;
    else if (p.vitality < 0 || meter <= rules.refillCap)
      meter += p.vitality;  // a knock costs whatever the meter holds
  };
  // Drains and pickups in the order the walker meets them; a drain at the same spot as a piece
  // of fruit comes first, the harder case.
  while (nextDrain <= toX || next < ahead.size()) {
    if (next < ahead.size() && (nextDrain > toX || ahead[next].x < nextDrain)) {
      const Pickup& p = ahead[next++];
      take(p);
      if (meter < r.lowest) {
        r.lowest = meter;
        r.lowestAt = p.x;
      }
      if (meter <= 0) {
        r.exhausted = true;
        return r;
      }
      continue;
    }
    --meter;
    if (meter < r.lowest) {
      r.lowest = meter;
      r.lowestAt = std::max(nextDrain, at);
    }
    if (meter <= 0) {
      r.exhausted = true;
      return r;
    }
    nextDrain += drainStep;
  }
  r.end = meter;
  return r;
}

}  // namespace levelgen
