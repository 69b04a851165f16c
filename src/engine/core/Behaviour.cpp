#include "engine/core/Behaviour.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace eng {

void Behaviour::StartSequence(std::string_view name, Sequence sequence) {
  if (sequence.Done()) return;
  // A sequence cannot run on an object that is not live, as in the classic engines.
  if (!gameObject().activeInHierarchy()) return;
  sequence.Resume();  // runs at once up to its first wait
  if (sequence.Done()) return;
  sequences_.push_back(Running{std::string(name), std::move(sequence), false});
  gameObject().world().OnSequenceStarted(this);
}

void Behaviour::StopSequence(std::string_view name) {
  for (size_t i = 0; i < sequences_.size(); ++i) {
    auto& r = sequences_[i];
    if (r.name != name || r.stopped) continue;
    r.stopped = true;
    // The one that is running right now is destroyed once it suspends.
    if (static_cast<int>(i) != resumingIndex_) r.sequence.Reset();
  }
}

void Behaviour::StopAllSequences() {
  for (size_t i = 0; i < sequences_.size(); ++i) {
    auto& r = sequences_[i];
    r.stopped = true;
    if (static_cast<int>(i) != resumingIndex_) r.sequence.Reset();
  }
  if (resumingIndex_ < 0) sequences_.clear();
}

bool Behaviour::IsSequenceRunning(std::string_view name) const {
  for (auto& r : sequences_)
    if (!r.stopped && r.name == name && !r.sequence.Done()) return true;
  return false;
}

int Behaviour::runningSequenceCount() const {
  int n = 0;
  for (auto& r : sequences_)
    if (!r.stopped && !r.sequence.Done()) ++n;
  return n;
}

void Behaviour::ResumeSequences(double time, std::uint64_t frame) {
  // Sequences started while resuming are appended and first resumed next frame.
  size_t count = sequences_.size();
  for (size_t i = 0; i < count && i < sequences_.size(); ++i) {
    if (sequences_[i].stopped || !sequences_[i].sequence.Ready(time, frame)) continue;
    resumingIndex_ = static_cast<int>(i);
    sequences_[i].sequence.Resume();
    resumingIndex_ = -1;
    if (!gameObject().activeInHierarchy()) break;  // deactivated by its own sequence
  }
  std::erase_if(sequences_, [](Running& r) {
    if (r.stopped) r.sequence.Reset();
    return r.stopped || r.sequence.Done();
  });
}

void Behaviour::SleepUpdates() {
  if (updatesAsleep_ || !attached()) return;
  updatesAsleep_ = true;
  gameObject().world().OnUpdatesAsleep();
}

void Behaviour::WakeUpdates() {
  if (!updatesAsleep_ || !attached()) return;
  updatesAsleep_ = false;
  gameObject().world().OnUpdatesAwake(this);
}

void Behaviour::OnActiveChanged() {
  bool live = isActiveAndEnabled();
  if (!gameObject().activeInHierarchy()) StopAllSequences();
  if (!awoken_) return;
  if (live && !wasLive_) {
    wasLive_ = true;
    OnEnable();
  } else if (!live && wasLive_) {
    wasLive_ = false;
    OnDisable();
  }
}

void Behaviour::Wake() {
  if (awoken_) return;
  awoken_ = true;
  Awake();
  if (isActiveAndEnabled() && !wasLive_) {
    wasLive_ = true;
    OnEnable();
  }
}

}  // namespace eng
