#pragma once
// A 3-D vector for the values the game keeps in three components (the player's velocity, the last
// dragged button's position). The game is flat: z stays 0 and only x and y reach the engine.
#include "engine/core/Math.h"

namespace game {

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr explicit Vec3(eng::Vec2 v) : x(v.x), y(v.y) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr eng::Vec2 xy() const { return {x, y}; }
};

}  // namespace game
