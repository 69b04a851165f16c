#pragma once
// Small vector and scalar helpers shared by every layer.
#include <algorithm>
#include <climits>
#include <cmath>

namespace eng {

struct Vec2 {
  float x = 0;
  float y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }

  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrLength() const { return x * x + y * y; }
  // A zero vector stays zero instead of turning into NaN.
  Vec2 Normalized() const {
    float len = Length();
    return len > 1e-12f ? Vec2{x / len, y / len} : Vec2{};
  }
  // Equality as game code means it: closer than 1e-5.
  bool operator==(Vec2 o) const { return (*this - o).SqrLength() < 1e-10f; }
};

constexpr Vec2 operator*(float s, Vec2 v) {
  return v * s;
}
inline float Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
inline float Distance(Vec2 a, Vec2 b) {
  return (a - b).Length();
}

constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;

// +1 for v >= 0, -1 otherwise, so a direction of zero still points somewhere.
constexpr float Sign(float v) {
  return v >= 0 ? 1.0f : -1.0f;
}
constexpr float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
// `a + b` held inside the int range: counts read from outside (a save, the preferences) may be
// as large as an int goes, and adding to them must never wrap round.
constexpr int AddClamped(int a, long long b) {
  long long sum = a + b;
  return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : int(sum));
}
constexpr float Clamp01(float v) {
  return Clamp(v, 0, 1);
}
constexpr float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}

// Trigonometry that replays the same on every processor: glibc's float tanf and acosf give
// different last bits on x86-64 and ARM, while the double functions rounded to float agree.
inline float Tan(float radians) {
  return static_cast<float>(std::tan(static_cast<double>(radians)));
}
inline float Acos(float c) {
  return static_cast<float>(std::acos(static_cast<double>(c)));
}

// Unsigned angle between two vectors in degrees; 0 when either is zero.
inline float Angle(Vec2 from, Vec2 to) {
  float denom = std::sqrt(from.SqrLength() * to.SqrLength());
  if (denom < 1e-15f) return 0;
  float c = Clamp(Dot(from, to) / denom, -1, 1);
  return Acos(c) * kRad2Deg;
}

inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// Lands exactly on the target once it is within reach.
inline Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
  Vec2 d = target - current;
  float dist = d.Length();
  if (dist <= maxDelta || dist == 0) return target;
  return current + d / dist * maxDelta;
}

// Critically damped spring towards target (the game engine's classic SmoothDamp).
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime, float maxSpeed = INFINITY) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = 0;
  }
  return output;
}

struct Rect {
  Vec2 min;
  Vec2 max;
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

}  // namespace eng
