#pragma once
// Game time, advanced by the engine once per frame. Per-frame code takes its step from here, never
// from a wall clock, so pause and replay hold.
#include <cstdint>

namespace eng {

class Time {
 public:
  static constexpr float kFrameStep = 1.0f / 60.0f;  // the fixed frame rate of play and tests
  static constexpr float kFixedStep = 0.02f;         // physics, as the level data's forces assume

  // Scaled seconds of this frame; the fixed step while physics callbacks run.
  static float deltaTime() { return inPhysics_ ? fixedDeltaTime() : deltaTime_; }
  static float fixedDeltaTime() { return kFixedStep; }
  static float unscaledDeltaTime() { return kFrameStep; }
  // Scaled seconds since the program (or the last Reset) started.
  static double time() { return time_; }
  static float timeScale() { return timeScale_; }
  static void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  // A full-screen overlay that is not part of the game (an ad) holds game time, as if the scale
  // were 0, without touching the scale the pause menu owns.
  static bool held() { return held_; }
  static void setHeld(bool held) { held_ = held; }
  static std::uint64_t frameCount() { return frame_; }
  // Physics steps run so far; the current one while physics callbacks run. A force added now
  // acts in step fixedStepCount() + 1.
  static std::uint64_t fixedStepCount() { return fixedStep_; }

  // Engine only.
  static void BeginFrame() {
    ++frame_;
    deltaTime_ = held_ ? 0.0f : kFrameStep * timeScale_;
    time_ += deltaTime_;
  }
  static void SetInPhysics(bool in) {
    if (in) ++fixedStep_;
    inPhysics_ = in;
  }
  static void Reset() {
    time_ = 0;
    deltaTime_ = 0;
    timeScale_ = 1;
    frame_ = 0;
    fixedStep_ = 0;
    inPhysics_ = false;
    held_ = false;
  }

 private:
  static inline double time_ = 0;
  static inline float deltaTime_ = 0;
  static inline float timeScale_ = 1;
  static inline std::uint64_t frame_ = 0;
  static inline std::uint64_t fixedStep_ = 0;
  static inline bool inPhysics_ = false;
  static inline bool held_ = false;
};

}  // namespace eng
