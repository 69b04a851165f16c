#pragma once
// Sound through SDL2_mixer: one mixer channel per voice.
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/PeakLimiter.h"

struct Mix_Chunk;

namespace eng {

class MixerAudioDevice final : public AudioDevice {
 public:
  // Opens the sound device. Returns nothing, with the reason in `error`, when there is none.
  static std::unique_ptr<MixerAudioDevice> Open(std::string* error);
  ~MixerAudioDevice() override;
  MixerAudioDevice(const MixerAudioDevice&) = delete;
  MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

  ClipId LoadClip(const std::string& path, std::string* error = nullptr) override;
  double ClipDuration(ClipId clip) const override;
  VoiceId Play(ClipId clip, bool loop, float volume) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetVoiceVolume(VoiceId voice, float volume) override;
  void StopAll() override;
  void SetMasterVolume(float volume) override;
  float MasterVolume() const override { return master_; }
  void Pause() override;
  void Resume() override;
  bool IsPaused() const override { return paused_; }
  void Update(double) override {}
  bool IsSilent() const override { return false; }

 private:
  MixerAudioDevice() = default;
  static void LimitMix(int channel, void* stream, int bytes, void* self);

  // Every voice plays 3 dB down, so that a few loud sounds at once add up under full scale and
  // the limiter only has to catch the rare pile-up.
  static constexpr float kBusGain = 0.708f;

  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  struct Clip {
    std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
    double duration = 0;
  };
  struct Channel {
    std::uint32_t generation = 0;
    float volume = 1;
  };
  bool Owns(VoiceId voice) const;
  void ApplyVolume(int channel) const;

  std::vector<Clip> clips_;  // by ClipId value - 1
  std::unordered_map<std::string, ClipId> byPath_;
  std::array<Channel, kVoiceCount> channels_{};
  double bytesPerSecond_ = 0;
  int channelCount_ = 2;
  PeakLimiter limiter_;  // runs on the mixer's thread, touched by nothing else
  float master_ = 1;
  bool paused_ = false;
};

}  // namespace eng
