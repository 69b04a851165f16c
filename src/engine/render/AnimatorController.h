#pragma once
// Sprite animation as a small state machine: named states that play a list of frames, and
// transitions between them driven by bool and trigger parameters. The controller is shared data
// loaded from JSON; each animated object keeps its own AnimatorState.
//
//   {"atlas": "hero",
//    "parameters": [{"name": "walking", "type": "bool"}, {"name": "death", "type": "trigger"}],
//    "states": [{"name": "Idle", "frames": ["idle_0", "idle_1"], "fps": 4},
//               {"name": "Walk", "frames": ["walk_0", "walk_1"], "fps": 8},
//               {"name": "Death", "frames": ["death_0"], "loop": false}],
//    "entry": "Idle",
//    "transitions": [{"from": "Idle", "to": "Walk", "conditions": ["walking"]},
//                    {"from": "Walk", "to": "Idle", "conditions": ["!walking"]},
//                    {"from": "any", "to": "Death", "conditions": ["death"]}]}
//
// Frame names are sprite names, "atlas/frame"; a name without a slash takes "atlas" in front.
// "fps" defaults to 10, "loop" to true, "entry" to the first state, a bool's "default" to false.
// A condition "name" holds while the bool is true or the trigger is set, "!name" while the bool
// is false. A transition with "waitForEnd": true fires only when the clip ends (for a looping
// clip: at the end of a cycle). "any" transitions never restart their own target unless they say
// "toSelf": true.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Sprite;
class SpriteCatalogue;

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool defaultValue = false;
};

struct AnimatorCondition {
  std::size_t parameter = 0;
  bool value = true;  // what a bool must be; always true for a trigger
};

struct AnimatorClip {
  std::string name;
  std::vector<std::string> frames;     // sprite names
  std::vector<const Sprite*> sprites;  // filled by ResolveSprites, one per frame
  float framesPerSecond = 10;
  bool loop = true;

  float Length() const { return float(frames.size()) / framesPerSecond; }
};

struct AnimatorTransition {
  static constexpr int kAny = -1;
  int from = kAny;  // a clip index, or kAny
  std::size_t to = 0;
  std::vector<AnimatorCondition> conditions;
  bool waitForEnd = false;
  bool toSelf = false;
};

class AnimatorController {
 public:
  // On failure returns nothing with one message naming the file and what is wrong.
  static std::optional<AnimatorController> Load(const std::string& path,
                                                std::string* error = nullptr);
  static std::optional<AnimatorController> FromJson(std::string_view json, const std::string& path,
                                                    std::string* error = nullptr);

  // Looks up every frame's sprite once, so playback needs no name look-ups. Fails naming the
  // controller, the state and the missing sprite.
  bool ResolveSprites(const SpriteCatalogue& catalogue, std::string* error = nullptr);

  const std::string& Path() const { return path_; }
  std::span<const AnimatorParameter> Parameters() const { return parameters_; }
  std::span<const AnimatorClip> States() const { return states_; }
  std::span<const AnimatorTransition> Transitions() const { return transitions_; }
  std::size_t EntryState() const { return entry_; }
  // -1 when there is none of that name.
  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;

 private:
  std::string path_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorClip> states_;
  std::vector<AnimatorTransition> transitions_;
  std::size_t entry_ = 0;
};

// One object's playback of a controller. The controller must outlive it. Setters return false
// (and change nothing) for a name the controller does not have or of the other type, so the
// caller can report the level-data mistake.
class AnimatorState {
 public:
  explicit AnimatorState(const AnimatorController& controller);

  bool SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // A trigger stays set until a transition that needs it fires, which clears it.
  bool SetTrigger(std::string_view name);
  bool ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  // Every parameter back to its default, the entry state from its start.
  void Reset();

  // Jumps to a state now, at a fraction of its length (0 = its first frame). False if unknown.
  bool Play(std::string_view state, float normalizedTime = 0);

  // Playback speed: 1 normal, 2 twice as fast, 0 holds the current frame (transitions on
  // parameters still fire; ones that wait for the clip's end wait). Negative reads as 0.
  void SetSpeed(float speed) { speed_ = speed > 0 ? speed : 0; }
  float Speed() const { return speed_; }

  // Advances by dt seconds (scaled game time), then fires at most one transition: those from
  // "any" first, then those from the current state, each list in file order.
  void Update(float dt);

  const AnimatorController& Controller() const { return *controller_; }
  std::size_t CurrentStateIndex() const { return current_; }
  const std::string& CurrentStateName() const;
  bool IsName(std::string_view state) const { return CurrentStateName() == state; }
  // Seconds into the current state, and that as a fraction of the clip's length.
  float StateTime() const { return float(time_); }
  float NormalizedTime() const;
  std::size_t CurrentFrame() const;
  const std::string& CurrentFrameName() const;
  // Null until the controller's sprites are resolved.
  const Sprite* CurrentSprite() const;
  // Whether the last Update (or a Play since) changed the state.
  bool StateChanged() const { return changed_; }

 private:
  int Parameter(std::string_view name, int type) const;
  bool Ready(const AnimatorTransition& t, double previousTime) const;
  void Enter(std::size_t state, double time);

  const AnimatorController* controller_;
  std::vector<unsigned char> values_;  // per parameter: bool value or trigger set
  std::size_t current_ = 0;
  double time_ = 0;  // double, so a long-running loop keeps frame-exact timing
  float speed_ = 1;
  bool changed_ = false;
};

}  // namespace eng
