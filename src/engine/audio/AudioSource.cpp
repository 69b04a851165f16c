/*
 * Turns a source's settings into voices on the shared audio device and keeps their volumes
 * current. Starts go through Play, PlayOneShot or a cue from PlayAfter; the source keeps only
 * voice ids and asks the device whether they still sound. Attached sources sit in one shared list,
 * which lets a change of group volume reach voices already playing. Becoming active or inactive
 * drives Play and Stop, and without a device the playback calls do nothing.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/FieldCodecs.h"

namespace eng {

bool FieldCodec<const AudioClip*>::Read(const Json& v, const AudioClip*& out, LoadContext& ctx,
                                        std::string& err) {
  // Null or an empty name is a valid "no clip" and succeeds; a name that FindAsset cannot resolve
  // fails the read.
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
    out = nullptr;
    return true;
  }
  if (!v.is_string()) {
    err = "expected the name of a sound";
    return false;
  }
  out = static_cast<const AudioClip*>(ctx.FindAsset("clip", v.get<std::string>(), err));
  return out != nullptr;
}

void AudioSource::Fields(FieldTable<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip);
  t.Field("loop", &AudioSource::loop);
  t.Field("playOnEnable", &AudioSource::playOnEnable);
  t.Field("mute", &AudioSource::mute);
  t.Field("volume", &AudioSource::volume);
  t.Field("music", &AudioSource::music);
}

// Holds plain pointers it does not own, so each source must be taken out in OnRemove before it
// goes away.
std::vector<AudioSource*>& Audio::Sources() {
  static std::vector<AudioSource*> sources;
  return sources;
}

void Audio::setMusicVolume(float v) {
  music_ = SanitizeVolume(v);
  for (AudioSource* s : Sources())
    if (s->music) s->ApplyVolume();
}

void Audio::setEffectsVolume(float v) {
  effects_ = SanitizeVolume(v);
  for (AudioSource* s : Sources())
    if (!s->music) s->ApplyVolume();
}

void AudioSource::OnAttach() {
  oneShots_.reserve(8);
  Audio::Sources().push_back(this);
}

void AudioSource::OnRemove() {
  Stop();
  std::erase(Audio::Sources(), this);
}

float AudioSource::EffectiveVolume(float scale) const {
  if (mute) return 0;
  // The clamp comes before the group factor: volume 0.5 at scale 3 gives 1.5, cut to 1, and a
  // music volume of 0.6 then makes it 0.6.
  return SanitizeVolume(volume * scale) * (music ? Audio::musicVolume() : Audio::effectsVolume());
}

void AudioSource::ApplyVolume() {
  AudioDevice* d = Audio::device();
  if (!d) return;
  d->SetVoiceVolume(voice_, EffectiveVolume());
  d->SetVoiceVolume(cued_, EffectiveVolume());
  for (auto v : oneShots_)
    d->SetVoiceVolume(v, EffectiveVolume());
}

void AudioSource::Play() {
  AudioDevice* d = Audio::device();
  if (!d) return;
  d->Stop(voice_);
  voice_ = {};
  // Emptying cued_ here leaves the cue with one owner: it either becomes voice_ below or is
  // stopped.
  const VoiceId cued = std::exchange(cued_, {});
  if (!clip || !isActiveAndEnabled()) {
    d->Stop(cued);
    return;
  }
  const float v = EffectiveVolume();
  // The cue was made for this clip and runs on from where the previous one ended.
  voice_ = d->IsPlaying(cued) ? cued : d->Play(clip->id, loop, v);
  if (voice_) Audio::NoteStart(*this, *clip, false, v);
}

void AudioSource::PlayAfter(const AudioSource& previous) {
  AudioDevice* d = Audio::device();
  // An ended cue reads as not playing, so its old id does not block a new one. The source need not
  // be active, which lets a theme be cued before it is enabled.
  if (!d || !clip || d->IsPlaying(cued_)) return;
  cued_ = d->PlayAfter(previous.voice_, clip->id, loop, EffectiveVolume());
}

bool AudioSource::cued() const {
  AudioDevice* d = Audio::device();
  return d && d->IsPlaying(cued_);
}

void AudioSource::Stop() {
  AudioDevice* d = Audio::device();
  if (!d) return;
  d->Stop(voice_);
  voice_ = {};
  d->Stop(cued_);
  cued_ = {};
  for (auto v : oneShots_)
    d->Stop(v);
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
  AudioDevice* d = Audio::device();
  if (!d || !oneShot || !isActiveAndEnabled()) return;
  // Keep the list short: forget one-shots that have ended.
  std::erase_if(oneShots_, [d](VoiceId v) { return !d->IsPlaying(v); });
  const float level = EffectiveVolume(volumeScale);
  VoiceId v = d->Play(oneShot->id, false, level);
  if (!v) return;
  oneShots_.push_back(v);
  Audio::NoteStart(*this, *oneShot, true, level);
}

bool AudioSource::isPlaying() const {
  AudioDevice* d = Audio::device();
  return d && d->IsPlaying(voice_);
}

void AudioSource::setVolume(float v) {
  volume = v;
  // While muted the voices are already at 0; setMute(false) later applies the volume stored here.
  if (AudioDevice* d = Audio::device(); d && !mute) {
    d->SetVoiceVolume(voice_, EffectiveVolume());
    d->SetVoiceVolume(cued_, EffectiveVolume());
  }
}

void AudioSource::setMute(bool m) {
  mute = m;
  ApplyVolume();
}

void AudioSource::OnFieldsLoaded() {
  OnActiveChanged();
}

void AudioSource::OnActiveChanged() {
  bool live = isActiveAndEnabled();
  // Only a real change acts, so the extra call from OnFieldsLoaded cannot restart a clip.
  if (live == wasLive_) return;
  wasLive_ = live;
  // A source that plays on enable starts over each time it comes back; going away stops it.
  if (live && playOnEnable)
    Play();
  else if (!live)
    Stop();
}

void Audio::NoteStart(const AudioSource& source, const AudioClip& clip, bool oneShot,
                      float volume) {
  if (!logStarts_) return;
  // A one-shot is logged as not looping even on a looping source, matching how PlayOneShot starts
  // it.
  starts_.push_back(
      {&clip, source.gameObject().name(), oneShot ? false : source.loop, oneShot, volume});
}

void RegisterAudioComponents() {
  ComponentRegistry::Get().Register<AudioSource>("AudioSource");
}

}  // namespace eng
