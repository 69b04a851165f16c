#pragma once
// An audio device that makes no sound but keeps time: a voice ends when a clip of its length would
// have, so headless runs and tests see the same "is it still playing" as a player hears.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace eng {

class SilentAudioDevice final : public AudioDevice {
 public:
  SilentAudioDevice();

  ClipId LoadClip(const std::string& path, std::string* error = nullptr) override;
  double ClipDuration(ClipId clip) const override;
  VoiceId Play(ClipId clip, bool loop, float volume) override;
  VoiceId PlayAfter(VoiceId previous, ClipId clip, bool loop, float volume) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetVoiceVolume(VoiceId voice, float volume) override;
  void StopAll() override;
  void SetMasterVolume(float volume) override { master_ = SanitizeVolume(volume); }
  float MasterVolume() const override { return master_; }
  void Pause() override { paused_ = true; }
  void Resume() override { paused_ = false; }
  bool IsPaused() const override { return paused_; }
  void Update(double unscaledDt) override;
  bool IsSilent() const override { return true; }

  // A clip of a given length with no file behind it, for tests and generated sounds.
  ClipId AddClip(double durationSeconds);
  // Volume a voice would sound at (its own times the master); 0 for a stale id.
  float EffectiveVolume(VoiceId voice) const;

 private:
  struct Voice {
    std::uint32_t generation = 0;
    bool active = false;
    bool loop = false;
    float volume = 1;
    double duration = 0;
    double elapsed = 0;
    VoiceId after;  // cued: waits, not counting time, until this voice ends
  };
  VoiceId Start(ClipId clip, bool loop, float volume, VoiceId after);
  const Voice* Find(VoiceId voice) const;
  Voice* Find(VoiceId voice);

  std::vector<double> durations_;  // by ClipId value - 1
  std::unordered_map<std::string, ClipId> byPath_;
  std::array<Voice, kVoiceCount> voices_{};
  float master_ = 1;
  bool paused_ = false;
};

}  // namespace eng
