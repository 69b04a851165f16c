#pragma once
// Score and lives grow by small steps, but a stored save can hold any number: a sum stops at the
// largest (or smallest) int instead of wrapping round, which for a signed int is undefined
// behaviour and would show a stored score of two billion plus fruit as a negative one.
#include <cstdint>
#include <limits>

namespace game {

constexpr int SaturatingAdd(int a, int b) {
  std::int64_t sum = std::int64_t(a) + std::int64_t(b);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(sum);
}

}  // namespace game
