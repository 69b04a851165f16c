/*
 * Drives an animation state machine from a JSON controller: parameters and elapsed time go in, and
 * the current state, frame and remaining triggers are checked. Most tests parse the same text
 * through Enemy, build a state on it, set parameters and then step it with Update or Advance. At
 * least one Update has to come between setting a parameter and expecting the transition it causes.
 * The last test feeds faulty JSON straight to the parser and reads the message.
 */
#include <gtest/gtest.h>

#include "engine/render/AnimatorController.h"

namespace {

// The enemy set-up the game leans on: walk and idle on a bool, hit on a trigger that returns by
// itself when its clip ends, death from any state.
constexpr const char* kEnemy = R"({
  "atlas": "frog",
  "parameters": [{"name": "grounded", "type": "bool", "default": true},
                 {"name": "damage", "type": "trigger"},
                 {"name": "death", "type": "trigger"}],
  "states": [{"name": "Idle", "frames": ["idle_0", "idle_1"], "fps": 10},
             {"name": "Jump", "frames": ["jump_0", "jump_1", "jump_2", "jump_3"], "fps": 10},
             {"name": "Hit", "frames": ["hit_0", "hit_1"], "fps": 10, "loop": false},
             {"name": "FrogDeath", "frames": ["death_0", "other/death_1"], "loop": false}],
  "transitions": [
    {"from": "Idle", "to": "Jump", "conditions": ["!grounded"]},
    {"from": "Jump", "to": "Idle", "conditions": ["grounded"], "waitForEnd": true},
    {"from": "Idle", "to": "Hit", "conditions": ["damage"]},
    {"from": "Hit", "to": "Idle", "waitForEnd": true},
    {"from": "any", "to": "FrogDeath", "conditions": ["death"]}]})";

// A parse failure is recorded without stopping, because a fatal assertion needs a function that
// returns nothing; the caller then goes on with an empty controller.
eng::AnimatorController Enemy() {
  std::string error;
  auto controller = eng::AnimatorController::FromJson(kEnemy, "frog.controller.json", &error);
  EXPECT_TRUE(controller) << error;
  return controller ? std::move(*controller) : eng::AnimatorController{};
}

// Turns seconds into whole 60 Hz updates. Adding 0.5 before the cast rounds to the nearest step,
// so a product of 8.9999 gives 9 updates and not 8.
void Advance(eng::AnimatorState& state, float seconds) {
  for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i)
    state.Update(1.0f / 60);
}

TEST(RenderAnimator, ReadsParametersStatesAndFrameNames) {
  auto controller = Enemy();
  ASSERT_EQ(controller.Parameters().size(), 3u);
  EXPECT_EQ(controller.Parameters()[1].name, "damage");
  EXPECT_EQ(controller.Parameters()[1].type, eng::AnimatorParameterType::Trigger);
  auto death = controller.States()[controller.FindState("FrogDeath")];
  EXPECT_EQ(death.frames[0], "frog/death_0");
  EXPECT_EQ(death.frames[1], "other/death_1") << "a full name keeps its own atlas";
  // FrogDeath gives no fps in the JSON, so this 10 is the default rate.
  EXPECT_FLOAT_EQ(death.framesPerSecond, 10);
  EXPECT_FALSE(death.loop);
}

TEST(RenderAnimator, FramesAdvanceAtTheClipRateAndLoop) {
  auto controller = Enemy();
  eng::AnimatorState state(controller);
  EXPECT_TRUE(state.IsName("Idle"));
  // Steps add up on one state. At 10 fps Idle's two frames last 0.1 s each, so totals of 0.05,
  // 0.1, 0.2 and 0.3 s give frames 0, 1, 0 (wrapped) and 1. Three totals fall on a frame boundary
  // reached by adding rounded floats, so the frame choice must tolerate a tiny error.
  struct Step {
    float seconds;
    std::size_t frame;
  } steps[] = {{0.05f, 0}, {0.05f, 1}, {0.1f, 0}, {0.1f, 1}};  // cumulative 0.05 .. 0.3
  for (const Step& s : steps) {
    Advance(state, s.seconds);
    EXPECT_EQ(state.CurrentFrame(), s.frame) << "at " << state.StateTime() << " s";
  }
  EXPECT_EQ(state.CurrentFrameName(), "frog/idle_1");
}

TEST(RenderAnimator, TriggerIsConsumedByTheTransitionThatUsesIt) {
  auto controller = Enemy();
  eng::AnimatorState state(controller);
  EXPECT_TRUE(state.SetTrigger("damage"));
  state.Update(1.0f / 60);
  EXPECT_TRUE(state.IsName("Hit"));
  EXPECT_TRUE(state.StateChanged());
  EXPECT_FALSE(state.IsTriggerSet("damage")) << "consumed on use";
  // Hit plays its two frames (0.2 s), then returns to Idle without being asked.
  Advance(state, 0.15f);
  EXPECT_TRUE(state.IsName("Hit"));
  // Hit was about 0.15 s into its 0.2 s; six more updates carry it past the end, which is all its
  // transition asks for.
  Advance(state, 0.1f);
  EXPECT_TRUE(state.IsName("Idle"));
  // No second hit: the trigger was used once.
  Advance(state, 0.5f);
  EXPECT_TRUE(state.IsName("Idle"));

  // A trigger with no transition from the current state waits until one can take it.
  state.SetBool("grounded", false);
  state.Update(1.0f / 60);
  ASSERT_TRUE(state.IsName("Jump"));
  // grounded stays false, so Jump cannot return to Idle, where damage would be taken.
  state.SetTrigger("damage");
  Advance(state, 0.2f);
  EXPECT_TRUE(state.IsTriggerSet("damage")) << "Jump has no transition on damage";
}

TEST(RenderAnimator, AnyStateFiresFromEveryStateButDoesNotRestartItself) {
  auto controller = Enemy();
  eng::AnimatorState state(controller);
  state.SetBool("grounded", false);
  state.Update(1.0f / 60);
  ASSERT_TRUE(state.IsName("Jump"));
  state.SetTrigger("death");
  state.Update(1.0f / 60);
  EXPECT_TRUE(state.IsName("FrogDeath"));
  // At 10 fps, 0.15 s is frame 1. A restart would show frame 0, which is how the check below tells
  // them apart.
  Advance(state, 0.15f);
  state.SetTrigger("death");  // a second death request while dying
  state.Update(1.0f / 60);
  EXPECT_TRUE(state.IsName("FrogDeath"));
  EXPECT_FALSE(state.StateChanged());
  EXPECT_EQ(state.CurrentFrame(), 1u) << "the death clip was not restarted";
  Advance(state, 1);
  EXPECT_EQ(state.CurrentFrame(), 1u) << "a clip that does not loop holds its last frame";
}

TEST(RenderAnimator, WaitForEndFinishesTheCurrentCycle) {
  auto controller = Enemy();
  eng::AnimatorState state(controller);
  state.SetBool("grounded", false);
  state.Update(1.0f / 60);
  // Jump's clock starts at 0 on the Update that enters it, so it reads 0.25 s here, 0.35 s at the
  // first check and 0.45 s of play at the second, past the 0.4 s end.
  Advance(state, 0.25f);  // into the jump cycle of 0.4 s
  state.SetBool("grounded", true);
  Advance(state, 0.1f);
  EXPECT_TRUE(state.IsName("Jump")) << "still mid-cycle";
  Advance(state, 0.1f);
  EXPECT_TRUE(state.IsName("Idle")) << "left at the end of the cycle";
}

TEST(RenderAnimator, SpeedZeroHoldsAndTwoDoubles) {
  auto controller = Enemy();
  eng::AnimatorState state(controller);
  state.SetBool("grounded", false);
  state.Update(1.0f / 60);
  ASSERT_TRUE(state.IsName("Jump"));

  state.SetSpeed(0);
  // The exact zero below also shows that the Update which entered Jump did not count its own step
  // towards the new state.
  Advance(state, 1);
  EXPECT_EQ(state.CurrentFrame(), 0u);
  EXPECT_FLOAT_EQ(state.StateTime(), 0);
  state.SetTrigger("death");  // parameters still drive transitions while held
  state.Update(1.0f / 60);
  EXPECT_TRUE(state.IsName("FrogDeath"));

  eng::AnimatorState fast(controller);
  fast.SetSpeed(2);
  Advance(fast, 0.05f);  // 0.1 s of clip
  EXPECT_EQ(fast.CurrentFrame(), 1u);
  // A negative speed becomes 0, so a clip cannot run backwards.
  fast.SetSpeed(-3);
  EXPECT_EQ(fast.Speed(), 0);
}

TEST(RenderAnimator, PlayJumpsAndUnknownNamesAreRefused) {
  auto controller = Enemy();
  eng::AnimatorState state(controller);
  // The second argument is a share of the clip, not seconds: half of Jump's 0.4 s is frame 2,
  // while 0.5 s would wrap to 0.1 s and give frame 1.
  EXPECT_TRUE(state.Play("Jump", 0.5f));
  EXPECT_TRUE(state.IsName("Jump"));
  EXPECT_EQ(state.CurrentFrame(), 2u);
  EXPECT_FALSE(state.Play("Swim"));
  EXPECT_TRUE(state.IsName("Jump"));
  EXPECT_FALSE(state.SetBool("damage", true)) << "a trigger is not a bool";
  EXPECT_FALSE(state.SetTrigger("grounded")) << "a bool is not a trigger";
  EXPECT_FALSE(state.SetBool("flying", true));
  EXPECT_TRUE(state.GetBool("grounded")) << "declared default";
  // Reset has two things to undo: this bool and the Jump state left by Play.
  state.SetBool("grounded", false);
  state.Reset();
  EXPECT_TRUE(state.GetBool("grounded"));
  EXPECT_TRUE(state.IsName("Idle"));
}

TEST(RenderAnimator, BrokenControllersNameTheFileAndTheFault) {
  // Pairs a faulty text with a piece of the message it must cause. Misspelt keys are errors and
  // not ignored, and an any-state transition needs a condition or it would fire on every frame.
  struct Case {
    const char* json;
    const char* mentions;
  } cases[] = {
      {R"({"states": [)", "broken JSON"},
      {R"([])", "JSON object"},
      {R"({"parameters": []})", "\"states\""},
      {R"({"states": [{"name": "A", "frames": ["a"], "fsp": 4}]})", "unknown field \"fsp\""},
      {R"({"states": [{"name": "A", "frames": []}]})", "state 'A'"},
      {R"({"states": [{"name": "A", "frames": ["a"], "fps": 0}]})", "\"fps\""},
      {R"({"states": [{"name": "A", "frames": ["a"]}, {"name": "A", "frames": ["a"]}]})", "twice"},
      {R"({"states": [{"name": "A", "frames": ["a"], "loop": "yes"}]})", "\"loop\""},
      {R"({"states": [{"name": "A", "frames": ["a"]}], "entry": "B"})", "'B'"},
      {R"({"parameters": [{"name": "p", "type": "float"}], "states": [{"name": "A", "frames": ["a"]}]})",
       "\"float\""},
      {R"({"states": [{"name": "A", "frames": ["a"]}],
           "transitions": [{"from": "A", "to": "B", "conditions": []}]})",
       "no state named 'B'"},
      {R"({"states": [{"name": "A", "frames": ["a"]}],
           "transitions": [{"from": "A", "to": "A", "conditions": ["walking"]}]})",
       "unknown parameter 'walking'"},
      {R"({"parameters": [{"name": "t", "type": "trigger"}], "states": [{"name": "A", "frames": ["a"]}],
           "transitions": [{"from": "A", "to": "A", "conditions": ["!t"]}]})",
       "cannot be negated"},
      {R"({"states": [{"name": "A", "frames": ["a"]}], "transitions": [{"from": "any", "to": "A"}]})",
       "every frame"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so text left by an earlier one cannot satisfy a later check.
    std::string error;
    EXPECT_FALSE(eng::AnimatorController::FromJson(c.json, "hero.controller.json", &error))
        << c.json;
    EXPECT_NE(error.find("hero.controller.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

}  // namespace
