#pragma once
// Sound through SDL2_mixer: one mixer channel per effect voice. Music (Ogg Vorbis at the output's
// rate) streams where the build has the decoder: a few voices of our own, decoded a buffer at a
// time inside the mixer's music hook, each file held compressed.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/PeakLimiter.h"
#include "engine/audio/VorbisStream.h"

struct Mix_Chunk;

namespace eng {

class MixerAudioDevice final : public AudioDevice {
 public:
  // Opens the sound device. Returns nothing, with the reason in `error`, when there is none.
  // How music plays: streamed from its compressed bytes (where the build can), or decoded whole
  // into the mixer's memory as SDL_mixer does (kept to measure the two against each other).
  enum class Music { Streamed, Decoded };
  static std::unique_ptr<MixerAudioDevice> Open(std::string* error, Music music = Music::Streamed);
  // True when music plays streamed.
  bool streamsMusic() const { return !streamMix_.empty(); }
  ~MixerAudioDevice() override;
  MixerAudioDevice(const MixerAudioDevice&) = delete;
  MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

  ClipId LoadClip(const std::string& path, std::string* error = nullptr) override;
  double ClipDuration(ClipId clip) const override;
  VoiceId Play(ClipId clip, bool loop, float volume) override;
  VoiceId PlayAfter(VoiceId previous, ClipId clip, bool loop, float volume) override;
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
  // The mixer calls this on its own thread, inside its mix, the moment a channel's clip runs out;
  // a cue started here continues on the very next sample of the same buffer.
  static void ChannelFinished(int channel);
  // The mixer's music hook: mixes the streamed voices into the start of each buffer.
  static void MixStreams(void* self, std::uint8_t* stream, int bytes);

  // Music voices that can sound at once (a level's theme, the fairy's tune over a boss's, a cue).
  static constexpr int kStreamCount = 4;
  struct StreamVoice {
    std::uint32_t generation = 0;
    bool active = false;
    bool loop = false;
    float volume = 1;
    VoiceId after;  // cued: silent until this voice ends, then on from the next sample
    std::unique_ptr<VorbisStream> stream;
    std::size_t offset = 0;  // mixer thread: where in the current buffer it starts
    bool mixed = false;      // mixer thread: done for the current buffer
  };
  bool IsStream(VoiceId voice) const { return voice.slot >= kVoiceCount; }
  // Under streamMutex_.
  const StreamVoice* FindStream(VoiceId voice) const;
  StreamVoice* FindStream(VoiceId voice);
  VoiceId PlayStream(ClipId clip, bool loop, float volume, VoiceId after);

  // Every voice plays 3 dB down, so that a few loud sounds at once add up under full scale and
  // the limiter only has to catch the rare pile-up.
  static constexpr float kBusGain = 0.708f;

  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  struct Clip {
    std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;  // decoded whole; empty when streamed
    std::vector<std::uint8_t> compressed;            // a streamed clip's Ogg Vorbis file
    double duration = 0;
  };
  // A clip cued to follow on a channel. The game thread fills it in while it is Idle and hands
  // it over by setting Armed; the mixer's thread takes it (Armed -> Started) when the channel's
  // clip ends; the game thread takes it back (-> Idle) to cancel or once it has started.
  enum CueState : int { kIdle, kArmed, kStarted };
  struct Cue {
    std::atomic<int> state{kIdle};
    std::atomic<Mix_Chunk*> chunk{nullptr};
    std::atomic<bool> loop{false};
    std::atomic<int> mixVolume{0};
    std::uint32_t generation = 0;  // of the cued voice; game thread only
    // Kept without the master volume, so a master change can recompute the level: 0.5 under a
    // master of 0.5 becomes 32 of the mixer's 128.
    float volume = 1;
  };
  struct Channel {
    std::uint32_t generation = 0;  // of the voice the channel plays
    std::uint32_t issued = 0;      // the last generation handed out, to a voice or a cue
    float volume = 1;
    bool loop = false;
  };
  bool Owns(VoiceId voice) const;
  bool IsCued(VoiceId voice) const;
  int MixVolume(float volume) const;
  void ApplyVolume(int channel) const;
  // Brings the game thread's view of a channel up to date: a cue that has started becomes the
  // channel's voice. Returns whether one had.
  bool Settle(int channel) const;
  // Cancels a cue that has not started; false when there was none, or it has started.
  bool CancelCue(int channel) const;
  std::uint32_t NextGeneration(int channel) const;

  std::vector<Clip> clips_;  // by ClipId value - 1
  std::unordered_map<std::string, ClipId> byPath_;
  // The game thread's view changes inside const queries too (Settle), as the mixer moves on.
  mutable std::array<Channel, kVoiceCount> channels_{};
  mutable std::array<Cue, kVoiceCount> cues_{};
  double bytesPerSecond_ = 0;
  int channelCount_ = 1;
  PeakLimiter limiter_;  // runs on the mixer's thread, touched by nothing else
  int frequency_ = 44100;
  // The streamed voices and what the hook needs, shared with the mixer's thread.
  mutable std::mutex streamMutex_;
  std::array<StreamVoice, kStreamCount> streams_{};
  std::vector<float> streamMix_;  // the hook's work buffer, sized once
  bool streamsPaused_ = false;
  float streamMaster_ = 1;
  float master_ = 1;
  bool paused_ = false;
};

}  // namespace eng
