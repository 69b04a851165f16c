/*
 * Turns a JSON description into a checked state machine, then plays it for one object at a time.
 * FromJson replaces the names in the file with indices into the parameter and state lists, so
 * playback compares numbers instead of text. ResolveSprites is a separate later step that needs a
 * loaded catalogue; until then playback works but has no sprite to show. An AnimatorState points
 * at the shared controller and keeps its own parameter values, clock and speed. Its Update moves
 * the clock, looks for a transition that is ready, and enters the target state.
 */
#include "engine/render/AnimatorController.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"
#include "engine/render/Atlas.h"

namespace eng {
namespace {

using Json = nlohmann::ordered_json;

// Thrown by the parsing helpers and caught at the end of FromJson, so the deeply nested checks
// need no error return of their own. It does not leave FromJson, whose callers get an empty
// optional and a message.
struct ControllerError {
  std::string what;
};

// Catches typos such as "fsp" that would otherwise fall back to a default without a word.
void OnlyKeys(const Json& object, std::initializer_list<std::string_view> allowed,
              const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (std::string_view a : allowed)
      known = known || key == a;
    if (!known) throw ControllerError{where + ": unknown field \"" + key + "\""};
  }
}

// The reference points into the parsed document, so it is usable only while root in FromJson is
// alive.
const Json& Member(const Json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) throw ControllerError{where + ": missing \"" + key + "\""};
  return *it;
}

// Refusing the empty string here lets callers read the first character without a check, and lets
// an empty atlas name mean that none was given.
std::string String(const Json& value, const std::string& what) {
  if (!value.is_string() || value.get<std::string>().empty())
    throw ControllerError{what + " must be a non-empty string"};
  return value.get<std::string>();
}

// A missing key gives the fallback, but a key with the wrong type is an error: "loop": 0 is
// refused instead of being read as false.
bool Bool(const Json& object, const char* key, bool fallback, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) throw ControllerError{where + ": \"" + key + "\" must be true or false"};
  return it->get<bool>();
}

}  // namespace

std::optional<AnimatorController> AnimatorController::Load(const std::string& path,
                                                           std::string* error) {
  auto text = ReadFileText(path);
  if (!text) {
    if (error) *error = "cannot read animator controller '" + path + "'";
    return std::nullopt;
  }
  return FromJson(*text, path, error);
}

// Parses in a fixed order, parameters, states, entry, then transitions, whatever their order in
// the file, because later sections look up names from earlier ones. The first problem ends the
// parse, and the half-built controller is dropped.
std::optional<AnimatorController> AnimatorController::FromJson(std::string_view json,
                                                               const std::string& path,
                                                               std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<AnimatorController> {
    if (error) *error = "animator controller '" + path + "': " + what;
    return std::nullopt;
  };
  Json root;
  try {
    root = Json::parse(json);
  } catch (const Json::parse_error& e) {
    return fail(std::string("broken JSON: ") + e.what());
  }
  AnimatorController c;
  c.path_ = path;
  try {
    if (!root.is_object()) throw ControllerError{"the file must hold a JSON object"};
    OnlyKeys(root, {"atlas", "parameters", "states", "entry", "transitions"}, "controller");
    std::string atlas;
    if (root.contains("atlas")) atlas = String(root["atlas"], "\"atlas\"");

    if (auto it = root.find("parameters"); it != root.end()) {
      if (!it->is_array()) throw ControllerError{"\"parameters\" must be an array"};
      for (const Json& p : *it) {
        if (!p.is_object()) throw ControllerError{"every parameter must be an object"};
        AnimatorParameter parameter;
        parameter.name = String(Member(p, "name", "parameter"), "a parameter's \"name\"");
        std::string where = "parameter '" + parameter.name + "'";
        OnlyKeys(p, {"name", "type", "default"}, where);
        std::string type = String(Member(p, "type", where), where + ": \"type\"");
        if (type == "bool") {
          parameter.type = AnimatorParameterType::Bool;
          parameter.defaultValue = Bool(p, "default", false, where);
        } else if (type == "trigger") {
          parameter.type = AnimatorParameterType::Trigger;
          if (p.contains("default")) throw ControllerError{where + ": a trigger has no default"};
        } else {
          throw ControllerError{where + ": type \"" + type +
                                "\" is neither \"bool\" nor \"trigger\""};
        }
        // The look-up runs before the push_back, so it sees the earlier parameters and not this
        // one. Names must be unique because FindParameter returns the first match.
        if (c.FindParameter(parameter.name) >= 0)
          throw ControllerError{where + " is declared twice"};
        c.parameters_.push_back(std::move(parameter));
      }
    }

    const Json& states = Member(root, "states", "controller");
    if (!states.is_array() || states.empty())
      throw ControllerError{"\"states\" must be an array with at least one state"};
    for (const Json& s : states) {
      if (!s.is_object()) throw ControllerError{"every state must be an object"};
      AnimatorClip clip;
      clip.name = String(Member(s, "name", "state"), "a state's \"name\"");
      std::string where = "state '" + clip.name + "'";
      OnlyKeys(s, {"name", "frames", "fps", "loop"}, where);
      if (c.FindState(clip.name) >= 0) throw ControllerError{where + " is declared twice"};
      const Json& frames = Member(s, "frames", where);
      // At least one frame is required, since CurrentFrame takes a remainder by the frame count
      // and also subtracts one from it.
      if (!frames.is_array() || frames.empty())
        throw ControllerError{where + ": \"frames\" must list at least one sprite"};
      for (const Json& f : frames) {
        std::string name = String(f, where + ": every frame");
        // With atlas "hero", "idle_0" becomes "hero/idle_0", while "fx/spark" stays as it is.
        // Without an atlas a bare name is accepted here and refused later by the catalogue in
        // ResolveSprites.
        if (name.find('/') == std::string::npos && !atlas.empty()) name = atlas + "/" + name;
        clip.frames.push_back(std::move(name));
      }
      if (auto fps = s.find("fps"); fps != s.end()) {
        // The negated comparison also turns away NaN. The rate must be above zero because Length
        // divides by it, and clip ends and normalized time are worked out from that length.
        if (!fps->is_number() || !(fps->get<double>() > 0) || !std::isfinite(fps->get<double>()))
          throw ControllerError{where + ": \"fps\" must be a positive number"};
        clip.framesPerSecond = fps->get<float>();
      }
      clip.loop = Bool(s, "loop", true, where);
      c.states_.push_back(std::move(clip));
    }

    if (auto it = root.find("entry"); it != root.end()) {
      std::string entry = String(*it, "\"entry\"");
      // An entry that is absent leaves the index at 0, the first state, which exists because an
      // empty state list was refused above.
      int index = c.FindState(entry);
      if (index < 0) throw ControllerError{"entry state '" + entry + "' is not a state"};
      c.entry_ = std::size_t(index);
    }

    if (auto it = root.find("transitions"); it != root.end()) {
      if (!it->is_array()) throw ControllerError{"\"transitions\" must be an array"};
      std::size_t number = 0;
      for (const Json& t : *it) {
        // Counted from 1, for messages a person reads; once both ends are known their names are
        // added to the text as well.
        ++number;
        std::string where = "transition " + std::to_string(number);
        if (!t.is_object()) throw ControllerError{where + " must be an object"};
        OnlyKeys(t, {"from", "to", "conditions", "waitForEnd", "toSelf"}, where);
        AnimatorTransition transition;
        std::string from = String(Member(t, "from", where), where + ": \"from\"");
        std::string to = String(Member(t, "to", where), where + ": \"to\"");
        where += " (" + from + " -> " + to + ")";
        // The word "any" leaves from at kAny. It is taken as the wildcard even if a state has that
        // name, whereas "to" has no wildcard and must name a state.
        if (from != "any") {
          transition.from = c.FindState(from);
          if (transition.from < 0) throw ControllerError{where + ": no state named '" + from + "'"};
        }
        int target = c.FindState(to);
        if (target < 0) throw ControllerError{where + ": no state named '" + to + "'"};
        transition.to = std::size_t(target);
        transition.waitForEnd = Bool(t, "waitForEnd", false, where);
        transition.toSelf = Bool(t, "toSelf", false, where);
        if (auto conditions = t.find("conditions"); conditions != t.end()) {
          if (!conditions->is_array())
            throw ControllerError{where + ": \"conditions\" must be an array of names"};
          for (const Json& cond : *conditions) {
            std::string text = String(cond, where + ": every condition");
            bool negated = text[0] == '!';
            // A lone "!" leaves an empty name, which matches no parameter because String refused
            // empty names, so it is reported as unknown.
            std::string name = negated ? text.substr(1) : text;
            int parameter = c.FindParameter(name);
            if (parameter < 0)
              throw ControllerError{where + ": condition on unknown parameter '" + name + "'"};
            if (negated && c.parameters_[parameter].type == AnimatorParameterType::Trigger)
              throw ControllerError{where + ": trigger '" + name + "' cannot be negated"};
            // If "walking" is parameter 0, the condition "walking" is stored as {0, true} and
            // "!walking" as {0, false}.
            transition.conditions.push_back({std::size_t(parameter), !negated});
          }
        }
        if (transition.conditions.empty() && !transition.waitForEnd)
          throw ControllerError{where +
                                ": no conditions and no \"waitForEnd\"; it would fire "
                                "every frame"};
        c.transitions_.push_back(std::move(transition));
      }
    }
  } catch (const ControllerError& e) {
    return fail(e.what);
  } catch (const Json::exception& e) {
    return fail(e.what());
  }
  return c;
}

// Stores pointers to sprites that the catalogue owns, so the catalogue must outlive their use. It
// stops at the first frame that is not found; treat the sprites as filled only after a true
// return.
bool AnimatorController::ResolveSprites(const SpriteCatalogue& catalogue, std::string* error) {
  for (AnimatorClip& clip : states_) {
    // Starting from an empty list lets the call be repeated, keeping one sprite per frame in the
    // same order instead of appending a second set.
    clip.sprites.clear();
    for (const std::string& frame : clip.frames) {
      std::string reason;
      const Sprite* sprite = catalogue.Find(frame, &reason);
      if (!sprite) {
        if (error)
          *error = "animator controller '" + path_ + "', state '" + clip.name + "': " + reason;
        return false;
      }
      clip.sprites.push_back(sprite);
    }
  }
  return true;
}

int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return int(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return int(i);
  return -1;
}

// The values are sized to the parameter list before Reset runs, because Reset writes to them by
// index.
AnimatorState::AnimatorState(const AnimatorController& controller)
    : controller_(&controller), values_(controller.Parameters().size(), 0) {
  Reset();
}

// Restores parameters, state and clock, but leaves the playback speed as it was set.
void AnimatorState::Reset() {
  auto parameters = controller_->Parameters();
  for (std::size_t i = 0; i < parameters.size(); ++i)
    values_[i] = parameters[i].defaultValue;
  Enter(controller_->EntryState(), 0);
  // Enter has just marked a change; going back to the start is not reported as one.
  changed_ = false;
}

// Finds a parameter by name and gives its index, or -1 both for an unknown name and for one of the
// other type. This is how the bool and trigger methods refuse each other's parameters.
int AnimatorState::Parameter(std::string_view name, int type) const {
  int index = controller_->FindParameter(name);
  if (index < 0 || int(controller_->Parameters()[index].type) != type) return -1;
  return index;
}

bool AnimatorState::SetBool(std::string_view name, bool value) {
  int i = Parameter(name, int(AnimatorParameterType::Bool));
  if (i < 0) return false;
  values_[i] = value;
  return true;
}

// An unknown name reads as false, the same as a bool that is off; SetBool is the call that tells
// the two apart.
bool AnimatorState::GetBool(std::string_view name) const {
  int i = Parameter(name, int(AnimatorParameterType::Bool));
  return i >= 0 && values_[i];
}

// Setting a trigger that is already set changes nothing: it is a flag and not a count, so two
// calls before an Update are used up by one transition.
bool AnimatorState::SetTrigger(std::string_view name) {
  int i = Parameter(name, int(AnimatorParameterType::Trigger));
  if (i < 0) return false;
  values_[i] = 1;
  return true;
}

bool AnimatorState::ResetTrigger(std::string_view name) {
  int i = Parameter(name, int(AnimatorParameterType::Trigger));
  if (i < 0) return false;
  values_[i] = 0;
  return true;
}

bool AnimatorState::IsTriggerSet(std::string_view name) const {
  int i = Parameter(name, int(AnimatorParameterType::Trigger));
  return i >= 0 && values_[i];
}

// Enters the state without looking at transitions, and leaves parameters and pending triggers
// alone. For a clip of 4 frames at 8 fps, 0.5 s long, a normalizedTime of 0.5 starts at 0.25 s, on
// frame 2.
bool AnimatorState::Play(std::string_view state, float normalizedTime) {
  int index = controller_->FindState(state);
  if (index < 0) return false;
  // NaN, infinity and negative values start the clip from 0. Values above 1 are kept: a looping
  // clip wraps round, and any other shows its last frame.
  float t = std::isfinite(normalizedTime) && normalizedTime > 0 ? normalizedTime : 0;
  Enter(std::size_t(index), double(t) * controller_->States()[index].Length());
  return true;
}

void AnimatorState::Enter(std::size_t state, double time) {
  current_ = state;
  time_ = time;
  changed_ = true;
}

// Tells whether a transition may fire now. All its conditions must hold, and with waitForEnd the
// clip must also have ended. previousTime is the clock before this Update's step and matters only
// for looping clips.
bool AnimatorState::Ready(const AnimatorTransition& t, double previousTime) const {
  for (const AnimatorCondition& c : t.conditions)
    if (bool(values_[c.parameter]) != c.value) return false;
  if (!t.waitForEnd) return true;
  const AnimatorClip& clip = controller_->States()[current_];
  double length = clip.Length();
  // The clock runs on past the end, so this stays true in later updates, and a condition that is
  // met late can still fire the transition.
  if (!clip.loop) return time_ >= length;
  // A looping clip ends each time playback crosses a whole cycle.
  return std::floor(time_ / length) > std::floor(previousTime / length);
}

// A step that is zero, negative or not finite leaves the clock alone, but transitions are still
// checked, so parameter changes take effect.
void AnimatorState::Update(float dt) {
  changed_ = false;
  // Taken before the clock moves, since Ready compares the two times to notice a finished cycle.
  double previous = time_;
  if (std::isfinite(dt) && dt > 0) time_ += double(dt) * speed_;
  auto transitions = controller_->Transitions();
  const AnimatorTransition* fired = nullptr;
  // Pass 0 looks at the "any" transitions and pass 1 at those leaving the current state. The
  // second pass runs only if the first found nothing.
  for (int pass = 0; pass < 2 && !fired; ++pass) {
    for (const AnimatorTransition& t : transitions) {
      bool fromHere = pass == 0 ? t.from == AnimatorTransition::kAny : t.from == int(current_);
      if (!fromHere) continue;
      // Without this skip, a bool condition that stays true would re-enter the state at time 0 on
      // each update and hold it on its first frame.
      if (pass == 0 && t.to == current_ && !t.toSelf) continue;
      if (Ready(t, previous)) {
        // The first ready transition wins, so the order in the file is the priority.
        fired = &t;
        break;
      }
    }
  }
  if (!fired) return;
  // Only the triggers this transition names are used up. Others stay set for later updates, and
  // bools keep their value.
  for (const AnimatorCondition& c : fired->conditions) {
    if (controller_->Parameters()[c.parameter].type == AnimatorParameterType::Trigger)
      values_[c.parameter] = 0;
  }
  // The new clip starts at 0; time by which the old clip overran its end is not carried over.
  Enter(fired->to, 0);
}

const std::string& AnimatorState::CurrentStateName() const {
  return controller_->States()[current_].name;
}

// Not wrapped or capped: a 0.5 s clip at 1.25 s gives 2.5, meaning two full cycles and half of a
// third.
float AnimatorState::NormalizedTime() const {
  return float(time_ / controller_->States()[current_].Length());
}

std::size_t AnimatorState::CurrentFrame() const {
  const AnimatorClip& clip = controller_->States()[current_];
  // The small bias keeps a frame boundary reached by summed time steps on the new frame.
  auto frame = std::size_t(std::floor(time_ * clip.framesPerSecond + 1e-6));
  std::size_t count = clip.frames.size();
  // With 4 frames at 8 fps, 0.6 s gives frame number 4: a looping clip wraps to 0, any other stays
  // on 3.
  return clip.loop ? frame % count : std::min(frame, count - 1);
}

const std::string& AnimatorState::CurrentFrameName() const {
  return controller_->States()[current_].frames[CurrentFrame()];
}

const Sprite* AnimatorState::CurrentSprite() const {
  const AnimatorClip& clip = controller_->States()[current_];
  // ResolveSprites fills one sprite per frame in the same order, so the frame index serves both
  // lists.
  return clip.sprites.empty() ? nullptr : clip.sprites[CurrentFrame()];
}

}  // namespace eng
