#pragma once
// Sound on an object: a clip played once, looped, or one-shots layered on top.
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace eng {

// A loaded sound. Level data names clips by file stem ("jump_low").
struct AudioClip {
  std::string name;
  ClipId id;
  double length = 0;  // seconds
};

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  bool loop = false;
  bool playOnEnable = false;
  bool mute = false;
  float volume = 1;
  bool music = false;  // follows the music volume; other sources follow the effects volume
  static void Fields(FieldTable<AudioSource>& t);

  // Starts the clip from the beginning (stopping what the source played before). A clip cued by
  // PlayAfter that is waiting or already sounding is taken over instead, so it runs on unbroken.
  void Play();
  // Cues the clip to start on the sample after `previous`'s own clip ends, before this source
  // plays: an intro then runs into its theme with no gap, whenever the game gets round to
  // enabling the theme. Nothing is cued while `previous` is not playing, loops, or a cue is
  // already set; stopping `previous` early or stopping this source cancels it.
  void PlayAfter(const AudioSource& previous);
  bool cued() const;
  // Stops the clip and the one-shots of this source.
  void Stop();
  void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
  bool isPlaying() const;
  // The voice of the clip started by Play (empty when none), for checking what the device got.
  VoiceId voice() const { return voice_; }
  void setVolume(float v);
  void setMute(bool m);
  // The volume the voice plays at: own volume times the group's, 0 while muted.
  float EffectiveVolume(float scale = 1) const;
  // The group volume changed: voices already playing follow.
  void ApplyVolume();

 protected:
  void OnAttach() override;
  void OnActiveChanged() override;
  void OnRemove() override;
  void OnFieldsLoaded() override;

 private:
  VoiceId voice_;
  VoiceId cued_;
  std::vector<VoiceId> oneShots_;
  bool wasLive_ = false;
};

// A clip that began to sound, as the log of clip starts keeps it.
struct ClipStart {
  const AudioClip* clip = nullptr;
  std::string source;  // the name of the object whose audio source played it
  bool loop = false;
  bool oneShot = false;
  float volume = 0;  // the source's volume for it, 0..1 (0 when muted), before the master volume
};

// The audio subsystem: the device and the clip catalogue.
class Audio {
 public:
  static AudioDevice* device() { return device_; }
  // A new device starts playing, neither paused nor held.
  static void SetDevice(AudioDevice* d) {
    device_ = d;
    paused_ = false;
    held_ = false;
  }
  // Master volume and global pause, as the sound switch and the pause menu use them.
  static float volume() { return device_ ? device_->MasterVolume() : 0; }
  static void setVolume(float v) {
    if (device_) device_->SetMasterVolume(v);
  }
  // The pause the pause menu owns. The device stays paused while either this or the hold is
  // on, so the menu setting its pause every frame never undoes the hold, and the other way round.
  static void setPaused(bool paused) {
    paused_ = paused;
    ApplyPause();
  }
  static bool paused() { return device_ && paused_; }
  // A full-screen overlay that is not part of the game (an ad) silences it: every voice holds
  // its place, and voices started meanwhile wait, until the hold ends.
  static void setHeld(bool held) {
    held_ = held;
    ApplyPause();
  }
  static bool held() { return device_ && held_; }
  // The player's music and effects volumes (0..1), under the master volume; every source of the
  // group follows at once, playing or not.
  static constexpr int kDefaultMusicPercent = 60;
  static float musicVolume() { return music_; }
  static float effectsVolume() { return effects_; }
  static void setMusicVolume(float v);
  static void setEffectsVolume(float v);

  // The log of clip starts, for tools that watch the game from outside (the frame trace). Off
  // unless asked for, so a normal run keeps nothing. The runtime empties it at the end of each
  // frame, after the trace line, so it holds the clips that got a voice during the frame (the
  // first frame: since the first scene began loading), in the order they started.
  static void SetLogStarts(bool on) {
    logStarts_ = on;
    if (on) starts_.reserve(AudioDevice::kVoiceCount);
  }
  static bool logStarts() { return logStarts_; }
  static void ClearStarts() { starts_.clear(); }
  static const std::vector<ClipStart>& StartedThisFrame() { return starts_; }
  // Audio sources report each start here.
  static void NoteStart(const AudioSource& source, const AudioClip& clip, bool oneShot,
                        float volume);

 private:
  friend class AudioSource;
  static inline AudioDevice* device_ = nullptr;
  static inline bool logStarts_ = false;
  static inline bool paused_ = false;
  static inline bool held_ = false;
  static inline std::vector<ClipStart> starts_;
  static inline float music_ = kDefaultMusicPercent / 100.0f;
  static inline float effects_ = 1;
  static std::vector<AudioSource*>& Sources();
  static void ApplyPause() {
    if (!device_) return;
    const bool pause = paused_ || held_;
    if (pause == device_->IsPaused()) return;
    if (pause)
      device_->Pause();
    else
      device_->Resume();
  }
};

template <>
struct FieldCodec<const AudioClip*> {
  static bool Read(const Json& v, const AudioClip*& out, LoadContext& ctx, std::string& err);
};

void RegisterAudioComponents();

}  // namespace eng
