#pragma once
// The sound output the engine plays clips on: SDL2_mixer where there is a sound device, a silent
// stand-in that keeps time otherwise (headless runs, tests, machines without audio).
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

// A loaded clip. The empty id (value 0) means "no clip"; playing it does nothing.
struct ClipId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const ClipId&) const = default;
};

// One playing instance of a clip. The generation changes every time its slot is reused, so an id
// kept after its sound ended never controls the sound that took the slot over.
struct VoiceId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 is never handed out: VoiceId{} is "no voice"
  explicit operator bool() const { return generation != 0; }
  bool operator==(const VoiceId&) const = default;
};

class AudioDevice {
 public:
  // Voices that can sound at once; a Play beyond that is dropped without a message.
  static constexpr int kVoiceCount = 32;

  virtual ~AudioDevice() = default;

  // Loads a WAV or Ogg Vorbis file. Loading the same path again returns the same clip. On failure
  // returns the empty id and puts "<path>: <what is wrong>" into `error` if given.
  virtual ClipId LoadClip(const std::string& path, std::string* error = nullptr) = 0;
  // Length in seconds; 0 for the empty id or an unknown one.
  virtual double ClipDuration(ClipId clip) const = 0;

  // Starts the clip on a free voice at `volume` (0..1, times the master volume). Returns the empty
  // id when the clip is empty or every voice is busy. A voice started while the device is paused
  // waits silently until Resume.
  virtual VoiceId Play(ClipId clip, bool loop, float volume) = 0;
  // Cues the clip to start on the sample after `previous` ends, as its continuation with no gap
  // (an intro running into its theme). The cued voice counts as playing from now on; stopping
  // `previous` before its end, or stopping the cued voice, cancels it. Returns the empty id when
  // `previous` is not playing, is looping (it never ends), already has a cue, or the clip is
  // empty.
  virtual VoiceId PlayAfter(VoiceId previous, ClipId clip, bool loop, float volume) = 0;
  // Stopping a voice that has already ended, or the empty id, does nothing.
  virtual void Stop(VoiceId voice) = 0;
  // True from Play until the clip ends (never, when looping) or Stop. A paused voice still
  // counts as playing. A stale id reads false.
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual void SetVoiceVolume(VoiceId voice, float volume) = 0;
  virtual void StopAll() = 0;

  // Global volume 0..1 over every voice, including those started later.
  virtual void SetMasterVolume(float volume) = 0;
  virtual float MasterVolume() const = 0;

  // Global pause: every voice holds its place and resumes from there.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual bool IsPaused() const = 0;

  // Called once per frame with the unscaled frame time, so sound runs on while game time is
  // scaled or stopped. The silent device advances its clocks here; the mixer needs nothing.
  virtual void Update(double unscaledDt) = 0;

  // True for the device that makes no sound.
  virtual bool IsSilent() const = 0;
};

// The mixer device when `wantSound` and a sound device opens; otherwise the silent device. A
// machine without sound is not an error: the fallback is logged once as information.
std::unique_ptr<AudioDevice> CreateAudioDevice(bool wantSound);

// Volumes from level data or sliders may be out of range or NaN; they become 0..1.
inline float SanitizeVolume(float volume) {
  if (!(volume >= 0.0f)) return 0.0f;  // also NaN
  return volume > 1.0f ? 1.0f : volume;
}

}  // namespace eng
