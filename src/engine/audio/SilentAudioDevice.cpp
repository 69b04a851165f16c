#include "engine/audio/SilentAudioDevice.h"

#include <utility>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/audio/OggVorbisHeader.h"
#include "engine/audio/WavHeader.h"

namespace eng {
namespace {

// Music ships as Ogg Vorbis and effects as WAV; the file's first bytes say which it is.
std::optional<double> ReadClipSeconds(const std::string& path, std::string* error) {
  // Zero-filled, so a missing or very short file cannot match the Ogg mark and falls through to
  // the WAV reader.
  char magic[4] = {};
  if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
    SDL_RWread(file, magic, 1, sizeof magic);
    SDL_RWclose(file);
  }
  if (std::memcmp(magic, "OggS", 4) == 0) {
    auto header = ReadOggVorbisHeader(path, error);
    if (header) return header->DurationSeconds();
    return std::nullopt;
  }
  auto header = ReadWavHeader(path, error);  // also names a missing file
  if (header) return header->DurationSeconds();
  return std::nullopt;
}

}  // namespace

SilentAudioDevice::SilentAudioDevice() {
  durations_.reserve(64);
}

ClipId SilentAudioDevice::LoadClip(const std::string& path, std::string* error) {
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  auto seconds = ReadClipSeconds(path, error);
  // A failed load is not remembered, so asking for the same path again reads the file again.
  if (!seconds) return {};
  ClipId id = AddClip(*seconds);
  byPath_.emplace(path, id);
  return id;
}

ClipId SilentAudioDevice::AddClip(double durationSeconds) {
  // The comparison also turns NaN into 0. The id is the size after the push, so the first clip
  // gets 1 and 0 stays free for "no clip".
  durations_.push_back(durationSeconds > 0 ? durationSeconds : 0);
  return ClipId{static_cast<std::uint32_t>(durations_.size())};
}

double SilentAudioDevice::ClipDuration(ClipId clip) const {
  if (!clip || clip.value > durations_.size()) return 0;
  return durations_[clip.value - 1];
}

VoiceId SilentAudioDevice::Play(ClipId clip, bool loop, float volume) {
  return Start(clip, loop, volume, {});
}

VoiceId SilentAudioDevice::PlayAfter(VoiceId previous, ClipId clip, bool loop, float volume) {
  const Voice* before = Find(previous);
  if (!before || before->loop) return {};
  for (const Voice& v : voices_)
    if (v.active && v.after == previous) return {};
  return Start(clip, loop, volume, previous);
}

VoiceId SilentAudioDevice::Start(ClipId clip, bool loop, float volume, VoiceId after) {
  if (!clip || clip.value > durations_.size()) return {};
  for (std::uint32_t slot = 0; slot < voices_.size(); ++slot) {
    Voice& v = voices_[slot];
    if (v.active) continue;
    ++v.generation;
    if (v.generation == 0) v.generation = 1;  // 0 stays "no voice" after wrap-around
    v.active = true;
    v.loop = loop;
    v.volume = SanitizeVolume(volume);
    v.duration = durations_[clip.value - 1];
    v.elapsed = 0;
    v.after = after;
    return VoiceId{slot, v.generation};
  }
  return {};  // every voice busy: dropped, as a mixer drops it
}

const SilentAudioDevice::Voice* SilentAudioDevice::Find(VoiceId voice) const {
  if (!voice || voice.slot >= voices_.size()) return nullptr;
  const Voice& v = voices_[voice.slot];
  // Ended voices count as not found, so stopping one twice or setting its volume late has no
  // effect.
  return v.active && v.generation == voice.generation ? &v : nullptr;
}

SilentAudioDevice::Voice* SilentAudioDevice::Find(VoiceId voice) {
  // Shares the const lookup; dropping const is allowed because this overload runs on a non-const
  // device.
  return const_cast<Voice*>(std::as_const(*this).Find(voice));
}

void SilentAudioDevice::Stop(VoiceId voice) {
  Voice* stopped = Find(voice);
  if (!stopped) return;
  stopped->active = false;
  // A cue waiting for it would never start now.
  for (Voice& v : voices_)
    if (v.active && v.after == voice) v.active = false;
}

bool SilentAudioDevice::IsPlaying(VoiceId voice) const {
  return Find(voice) != nullptr;
}

void SilentAudioDevice::SetVoiceVolume(VoiceId voice, float volume) {
  if (Voice* v = Find(voice)) v->volume = SanitizeVolume(volume);
}

float SilentAudioDevice::EffectiveVolume(VoiceId voice) const {
  const Voice* v = Find(voice);
  return v ? v->volume * master_ : 0;
}

void SilentAudioDevice::StopAll() {
  for (Voice& v : voices_)
    v.active = false;
}

void SilentAudioDevice::Update(double unscaledDt) {
  if (paused_ || !(unscaledDt > 0)) return;
  for (Voice& v : voices_) {
    if (!v.active || v.loop || v.after) continue;
    v.elapsed += unscaledDt;
    // Sums of frame times drift below the exact total (30 x 1/60 < 0.5); a microsecond of slack
    // ends a clip in the frame where it really ends.
    if (v.elapsed + 1e-6 >= v.duration) v.active = false;
  }
  // A cue takes over on the sample after its voice ended: the part of the frame past that end
  // is already its own.
  for (Voice& next : voices_) {
    if (!next.active || !next.after) continue;
    const Voice& before = voices_[next.after.slot];
    if (before.generation != next.after.generation || before.active) continue;
    next.after = {};
    next.elapsed = std::max(0.0, before.elapsed - before.duration);
    if (!next.loop && next.elapsed + 1e-6 >= next.duration) next.active = false;
  }
}

}  // namespace eng
