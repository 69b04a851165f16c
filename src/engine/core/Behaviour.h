#pragma once
// The base of every game class. The engine calls, for an object that is live (active with all its
// parents) and a behaviour that is enabled:
//   Awake      once, when the object is first live (inside the spawn or the scene load, before
//              any Start). May look up other objects; others may not have woken yet.
//   OnEnable / OnDisable   whenever the behaviour becomes live or stops being live.
//   Start      once, before the behaviour's first Update, in the first frame it is live.
//   Update     every frame, in creation order, after the physics steps.
//   LateUpdate every frame after all Updates and timed sequences (camera follow).
//   OnTriggerEnter / Stay / Exit   after a physics step, for each overlap of one of its object's
//              colliders with a trigger (or of its trigger with any collider). Stay comes every
//              step.
//   OnCollisionEnter / Exit        after a physics step, for solid contacts.
//   OnDestroy  when the object is finally removed (end of frame or scene change).
// Destroy requests take effect at the end of the frame: the rest of the frame still runs.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Sequence.h"

namespace eng {

class Collider;

struct ContactPoint {
  Vec2 point;
  Vec2 normal;
};

struct Collision {
  Collider* collider = nullptr;  // the other side
  GameObject* gameObject = nullptr;
  ContactPoint contacts[1];
};

class Behaviour : public Component {
 public:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnDestroy() {}

  // Runs the sequence at once up to its first wait, then once per frame after Update until it ends.
  void StartSequence(std::string_view name, Sequence sequence);
  // Stops every running sequence of that name on this behaviour.
  void StopSequence(std::string_view name);
  void StopAllSequences();
  bool IsSequenceRunning(std::string_view name) const;
  int runningSequenceCount() const;

  bool started() const { return started_; }

  // A behaviour whose Update has nothing to do until something happens to it (a trigger entered)
  // leaves the frame's Update pass, and costs nothing there, until it wakes. It must wake before
  // the first frame its Update would act; it then runs in its place among the others, this very
  // frame if that place has not yet come.
  void SleepUpdates();
  void WakeUpdates();
  bool updatesAsleep() const { return updatesAsleep_; }
  // Registration order, the order of every frame pass.
  std::uint64_t order() const { return order_; }

 protected:
  void OnActiveChanged() override;

 private:
  friend class World;
  friend class GameObject;
  struct Running {
    std::string name;
    Sequence sequence;
    bool stopped = false;
  };
  void ResumeSequences(double time, std::uint64_t frame);
  void Wake();

  std::vector<Running> sequences_;
  int resumingIndex_ = -1;
  std::uint64_t order_ = 0;  // registration order: the order of every frame pass
  bool awoken_ = false;
  bool started_ = false;
  bool wasLive_ = false;
  bool inWorldList_ = false;
  bool inUpdateList_ = false;
  bool inSequenceList_ = false;
  bool updatesAsleep_ = false;
};

}  // namespace eng
