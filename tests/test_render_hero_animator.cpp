/*
 * Loads the shipped hero animator, sets its bool parameters the way player input would, and checks
 * which state the machine is in after a few updates of 1/60 s. Both tests build a fresh
 * AnimatorState on the loaded controller, so what counts is the set of bools and the number of
 * updates.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/AnimatorController.h"

namespace {

// The hero's state machine as the player drives it, from the shipped animator file.
TEST(RenderHeroAnimator, PlayerStatesReachTheirAnimations) {
  std::string error;
  auto controller = eng::AnimatorController::Load(
      std::string(TIDELARK_SOURCE_ASSETS) + "/animators/hero.json", &error);
  ASSERT_TRUE(controller) << error;
  struct Case {
    const char* bools[3];
    const char* expected;
  };
  const Case cases[] = {
      {{"walking", nullptr, nullptr}, "Walk"},
      {{"walking", "skating", nullptr}, "Skate"},
      {{"walking", "skating", "slowSkating"}, "SlowSkate"},
      {{"jumping", nullptr, nullptr}, "Jump"},
      {{"tackled", "walking", nullptr}, "Tackled"},
  };
  for (const Case& c : cases) {
    // A new state per row, so bools set by an earlier row cannot carry over.
    eng::AnimatorState state(*controller);
    for (const char* b : c.bools)
      if (b) {
        ASSERT_TRUE(state.SetBool(b, true)) << b;
      }
    // The name is checked only after four frames, so passing through other states on the way is
    // allowed.
    for (int i = 0; i < 4; ++i)
      state.Update(1.0f / 60);
    EXPECT_EQ(state.CurrentStateName(), c.expected)
        << "with " << c.bools[0] << (c.bools[1] ? std::string(" + ") + c.bools[1] : "");
  }
}

TEST(RenderHeroAnimator, PickingUpTheBoardWhileWalkingStartsTheSkate) {
  std::string error;
  auto controller = eng::AnimatorController::Load(
      std::string(TIDELARK_SOURCE_ASSETS) + "/animators/hero.json", &error);
  ASSERT_TRUE(controller) << error;
  eng::AnimatorState state(*controller);
  state.SetBool("walking", true);
  for (int i = 0; i < 4; ++i)
    state.Update(1.0f / 60);
  ASSERT_EQ(state.CurrentStateName(), "Walk");
  state.SetBool("skating", true);
  // A single update: the change from Walk to Skate may not take a second frame.
  state.Update(1.0f / 60);
  EXPECT_EQ(state.CurrentStateName(), "Skate");
}

}  // namespace
