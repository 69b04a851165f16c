#include "engine/audio/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace eng {

namespace {
// The mixer's channel-finished callback carries no user pointer; there is one open device.
std::atomic<MixerAudioDevice*> openDevice{nullptr};
}  // namespace

void MixerAudioDevice::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
  Mix_FreeChunk(chunk);
}

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(std::string* error,
                                                         [[maybe_unused]] Music music) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("audio subsystem: ") + SDL_GetError();
    return nullptr;
  }
  // Music is Ogg Vorbis: without its decoder loaded a chunk of it would not load.
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "No Ogg Vorbis decoder (%s); the music stays silent.",
                Mix_GetError());
  }
  // 1024 frames at 44.1 kHz is about 23 ms: short enough for jump sounds to feel immediate.
  // Mono: every clip is mono and nothing pans, and the mixer keeps each clip decoded in the
  // output's format, so a stereo mix would hold every sample twice. SDL feeds both speakers.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 1, 1024) != 0) {
    if (error) *error = std::string("sound device: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kVoiceCount);
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);

  std::unique_ptr<MixerAudioDevice> device(new MixerAudioDevice());
  device->bytesPerSecond_ =
      static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  device->channelCount_ = channels;
  device->limiter_ = PeakLimiter(frequency);
  // The limiter is the last step of the mix; it sees what every channel added up to.
  if (format == AUDIO_S16SYS)
    Mix_RegisterEffect(MIX_CHANNEL_POST, &MixerAudioDevice::LimitMix, nullptr, device.get());
  else
    SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "The sound device is not 16-bit; the mix is not limited.");
  device->clips_.reserve(64);
  device->frequency_ = frequency;
  openDevice.store(device.get());
  Mix_ChannelFinished(&MixerAudioDevice::ChannelFinished);
#if TIDELARK_STREAM_MUSIC
  if (music == Music::Streamed && channels == 1 && format == AUDIO_S16SYS) {
    device->streamMix_.resize(8192);
    Mix_HookMusic(&MixerAudioDevice::MixStreams, device.get());
  }
#endif
  return device;
}

void MixerAudioDevice::LimitMix(int, void* stream, int bytes, void* self) {
  auto* device = static_cast<MixerAudioDevice*>(self);
  const int channels = std::max(device->channelCount_, 1);
  device->limiter_.Process(static_cast<std::int16_t*>(stream),
                           std::size_t(bytes) / sizeof(std::int16_t) / std::size_t(channels),
                           channels);
}

void MixerAudioDevice::ChannelFinished(int channel) {
  MixerAudioDevice* device = openDevice.load();
  if (!device || channel < 0 || channel >= kVoiceCount) return;
  Cue& cue = device->cues_[static_cast<std::size_t>(channel)];
  int armed = kArmed;
  if (!cue.state.compare_exchange_strong(armed, kStarted)) return;
  // Inside the mix: the channel picks the new clip up on the next sample of this buffer.
  Mix_Volume(channel, cue.mixVolume.load());
  Mix_PlayChannel(channel, cue.chunk.load(), cue.loop.load() ? -1 : 0);
}

void MixerAudioDevice::MixStreams(void* self, std::uint8_t* stream, int bytes) {
  auto* device = static_cast<MixerAudioDevice*>(self);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t total = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
  std::lock_guard lock(device->streamMutex_);
  std::vector<float>& mix = device->streamMix_;
  for (std::size_t start = 0; start < total; start += mix.size()) {
    const std::size_t frames = std::min(mix.size(), total - start);
    std::fill_n(mix.begin(), frames, 0.0f);
    if (!device->streamsPaused_) {
      for (StreamVoice& v : device->streams_) {
        v.offset = 0;
        v.mixed = false;
      }
      // A voice that ends hands the rest of the buffer to its cue, which may sit in any slot:
      // go round until no voice is left to mix.
      for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < device->streams_.size(); ++i) {
          StreamVoice& v = device->streams_[i];
          if (!v.active || v.after || v.mixed) continue;
          v.mixed = true;
          const float gain = v.volume * device->streamMaster_ * kBusGain;
          std::size_t at = v.offset;
          for (bool rewound = false; at < frames;) {
            const std::size_t n = v.stream->MixInto(mix.data() + at, frames - at, gain);
            at += n;
            if (at >= frames) break;
            // A loop starts over on the next sample; one that gives nothing after a rewind ends.
            if (!v.loop || (rewound && n == 0) || !v.stream->Rewind()) break;
            rewound = true;
          }
          if (at >= frames) continue;
          v.active = false;
          const VoiceId ended{static_cast<std::uint32_t>(kVoiceCount + i), v.generation};
          for (StreamVoice& next : device->streams_) {
            if (!next.active || next.after != ended) continue;
            next.after = {};
            next.offset = at;
            again = true;
          }
        }
      }
    }
    for (std::size_t i = 0; i < frames; ++i) {
      const float v = std::clamp(mix[i], -1.0f, 1.0f);
      out[start + i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
  }
}

MixerAudioDevice::~MixerAudioDevice() {
  Mix_HookMusic(nullptr, nullptr);
  Mix_ChannelFinished(nullptr);
  openDevice.store(nullptr);
  Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
  Mix_HaltChannel(-1);
  clips_.clear();  // chunks go before the device closes
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

ClipId MixerAudioDevice::LoadClip(const std::string& path, std::string* error) {
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    if (error) *error = path + ": cannot open (" + SDL_GetError() + ")";
    return {};
  }
  Clip clip;
#if TIDELARK_STREAM_MUSIC
  // Music at the output's rate streams from its compressed bytes; anything else is decoded whole.
  if (!streamMix_.empty()) {
    char magic[4] = {};
    const Sint64 size = SDL_RWsize(file);
    if (size > 4 && SDL_RWread(file, magic, 1, 4) == 4 && std::memcmp(magic, "OggS", 4) == 0) {
      clip.compressed.resize(static_cast<std::size_t>(size));
      std::memcpy(clip.compressed.data(), magic, 4);
      if (SDL_RWread(file, clip.compressed.data() + 4, 1, clip.compressed.size() - 4) !=
          clip.compressed.size() - 4) {
        SDL_RWclose(file);
        if (error) *error = path + ": cannot read it whole";
        return {};
      }
      std::string why;
      auto probe = VorbisStream::Open(clip.compressed, &why);
      if (!probe) {
        SDL_RWclose(file);
        if (error) *error = path + ": " + why;
        return {};
      }
      if (probe->rate() == frequency_) {
        SDL_RWclose(file);
        clip.duration = static_cast<double>(probe->length()) / probe->rate();
        clips_.push_back(std::move(clip));
        ClipId id{static_cast<std::uint32_t>(clips_.size())};
        byPath_.emplace(path, id);
        return id;
      }
      clip.compressed.clear();
      clip.compressed.shrink_to_fit();
    }
    SDL_RWseek(file, 0, RW_SEEK_SET);
  }
#endif
  Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 1);
  if (!chunk) {
    if (error) *error = path + ": not a sound the mixer can read (" + Mix_GetError() + ")";
    return {};
  }
  clip.chunk.reset(chunk);
  clip.duration = bytesPerSecond_ > 0 ? chunk->alen / bytesPerSecond_ : 0;
  clips_.push_back(std::move(clip));
  ClipId id{static_cast<std::uint32_t>(clips_.size())};
  byPath_.emplace(path, id);
  return id;
}

double MixerAudioDevice::ClipDuration(ClipId clip) const {
  if (!clip || clip.value > clips_.size()) return 0;
  return clips_[clip.value - 1].duration;
}

int MixerAudioDevice::MixVolume(float volume) const {
  return static_cast<int>(std::lround(volume * master_ * kBusGain * MIX_MAX_VOLUME));
}

void MixerAudioDevice::ApplyVolume(int channel) const {
  Mix_Volume(channel, MixVolume(channels_[channel].volume));
}

std::uint32_t MixerAudioDevice::NextGeneration(int channel) const {
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  ++c.issued;
  if (c.issued == 0) c.issued = 1;  // 0 stays "no voice" after wrap-around
  return c.issued;
}

bool MixerAudioDevice::Settle(int channel) const {
  Cue& cue = cues_[static_cast<std::size_t>(channel)];
  if (cue.state.load() != kStarted) return false;
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  c.generation = cue.generation;
  c.volume = cue.volume;
  c.loop = cue.loop.load();
  cue.state.store(kIdle);
  return true;
}

bool MixerAudioDevice::CancelCue(int channel) const {
  int armed = kArmed;
  return cues_[static_cast<std::size_t>(channel)].state.compare_exchange_strong(armed, kIdle);
}

bool MixerAudioDevice::IsCued(VoiceId voice) const {
  if (!voice || voice.slot >= cues_.size()) return false;
  const Cue& cue = cues_[voice.slot];
  return cue.state.load() == kArmed && cue.generation == voice.generation;
}

const MixerAudioDevice::StreamVoice* MixerAudioDevice::FindStream(VoiceId voice) const {
  if (!voice || !IsStream(voice) || voice.slot >= kVoiceCount + streams_.size()) return nullptr;
  const StreamVoice& v = streams_[voice.slot - kVoiceCount];
  return v.active && v.generation == voice.generation ? &v : nullptr;
}

MixerAudioDevice::StreamVoice* MixerAudioDevice::FindStream(VoiceId voice) {
  return const_cast<StreamVoice*>(std::as_const(*this).FindStream(voice));
}

VoiceId MixerAudioDevice::PlayStream(ClipId clip, bool loop, float volume, VoiceId after) {
  // Opened here, on the game's thread: the mixer's thread only decodes.
  auto stream = VorbisStream::Open(clips_[clip.value - 1].compressed, nullptr);
  if (!stream) return {};
  std::lock_guard lock(streamMutex_);
  if (after && !FindStream(after)) return {};
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    StreamVoice& v = streams_[i];
    if (v.active) continue;
    ++v.generation;
    if (v.generation == 0) v.generation = 1;
    v.active = true;
    v.loop = loop;
    v.volume = SanitizeVolume(volume);
    v.after = after;
    v.stream = std::move(stream);
    return VoiceId{static_cast<std::uint32_t>(kVoiceCount + i), v.generation};
  }
  return {};
}

VoiceId MixerAudioDevice::Play(ClipId clip, bool loop, float volume) {
  if (!clip || clip.value > clips_.size()) return {};
  if (!clips_[clip.value - 1].chunk) return PlayStream(clip, loop, volume, {});
  // The channel is chosen here rather than by the mixer so that a voice started during a pause
  // can be silenced before the audio thread could mix a single sample of it.
  for (int ch = 0; ch < kVoiceCount; ++ch) {
    Settle(ch);
    if (Mix_Playing(ch) || cues_[static_cast<std::size_t>(ch)].state.load() != kIdle) continue;
    Channel& c = channels_[ch];
    Mix_Volume(ch, 0);
    if (Mix_PlayChannel(ch, clips_[clip.value - 1].chunk.get(), loop ? -1 : 0) < 0) return {};
    if (paused_) Mix_Pause(ch);
    c.generation = NextGeneration(ch);
    c.volume = SanitizeVolume(volume);
    c.loop = loop;
    ApplyVolume(ch);
    return VoiceId{static_cast<std::uint32_t>(ch), c.generation};
  }
  return {};
}

VoiceId MixerAudioDevice::PlayAfter(VoiceId previous, ClipId clip, bool loop, float volume) {
  if (!clip || clip.value > clips_.size() || !previous) return {};
  const bool streamed = !clips_[clip.value - 1].chunk;
  if (IsStream(previous) != streamed) return {};  // a cue runs on in its own kind of voice
  if (streamed) {
    {
      std::lock_guard lock(streamMutex_);
      const StreamVoice* before = FindStream(previous);
      if (!before || before->loop || before->after) return {};
      for (const StreamVoice& v : streams_)
        if (v.active && v.after == previous) return {};
    }
    return PlayStream(clip, loop, volume, previous);
  }
  if (previous.slot >= channels_.size()) return {};
  const int ch = static_cast<int>(previous.slot);
  Settle(ch);
  Cue& cue = cues_[previous.slot];
  if (!Owns(previous) || channels_[previous.slot].loop || !Mix_Playing(ch) ||
      cue.state.load() != kIdle)
    return {};
  cue.chunk.store(clips_[clip.value - 1].chunk.get());
  cue.loop.store(loop);
  cue.volume = SanitizeVolume(volume);
  cue.mixVolume.store(MixVolume(cue.volume));
  cue.generation = NextGeneration(ch);
  cue.state.store(kArmed);
  // The clip may have ended just before the cue was armed; then nothing would ever start it.
  if (!Mix_Playing(ch) && CancelCue(ch)) return {};
  return VoiceId{previous.slot, cue.generation};
}

bool MixerAudioDevice::Owns(VoiceId voice) const {
  return voice && voice.slot < channels_.size() &&
         channels_[voice.slot].generation == voice.generation;
}

void MixerAudioDevice::Stop(VoiceId voice) {
  if (IsStream(voice)) {
    std::unique_ptr<VorbisStream> gone;
    std::lock_guard lock(streamMutex_);
    StreamVoice* v = FindStream(voice);
    if (!v) return;
    v->active = false;
    gone = std::move(v->stream);
    // A cue waiting for it would never start now.
    for (StreamVoice& next : streams_) {
      if (next.active && next.after == voice) {
        next.active = false;
        next.stream.reset();
      }
    }
    return;
  }
  if (!voice || voice.slot >= channels_.size()) return;
  const int ch = static_cast<int>(voice.slot);
  Settle(ch);
  if (IsCued(voice)) {
    if (CancelCue(ch)) return;
    Settle(ch);  // it started meanwhile: it is the channel's voice now
  }
  if (!Owns(voice)) return;
  // Stopping a clip before its end cancels what was cued after it.
  if (!CancelCue(ch) && Settle(ch)) return;  // it had just ended, and its cue plays on
  Mix_HaltChannel(ch);
}

bool MixerAudioDevice::IsPlaying(VoiceId voice) const {
  if (IsStream(voice)) {
    std::lock_guard lock(streamMutex_);
    return FindStream(voice) != nullptr;
  }
  if (!voice || voice.slot >= channels_.size()) return false;
  Settle(static_cast<int>(voice.slot));
  if (IsCued(voice)) return true;
  // Mix_Playing counts a paused channel as playing, as the game expects.
  return Owns(voice) && Mix_Playing(static_cast<int>(voice.slot)) != 0;
}

void MixerAudioDevice::SetVoiceVolume(VoiceId voice, float volume) {
  if (IsStream(voice)) {
    std::lock_guard lock(streamMutex_);
    if (StreamVoice* v = FindStream(voice)) v->volume = SanitizeVolume(volume);
    return;
  }
  if (!voice || voice.slot >= channels_.size()) return;
  Settle(static_cast<int>(voice.slot));
  if (IsCued(voice)) {
    Cue& cue = cues_[voice.slot];
    cue.volume = SanitizeVolume(volume);
    cue.mixVolume.store(MixVolume(cue.volume));
    return;
  }
  if (!Owns(voice)) return;
  channels_[voice.slot].volume = SanitizeVolume(volume);
  ApplyVolume(static_cast<int>(voice.slot));
}

void MixerAudioDevice::StopAll() {
  {
    std::lock_guard lock(streamMutex_);
    for (StreamVoice& v : streams_) {
      v.active = false;
      v.stream.reset();
    }
  }
  for (int ch = 0; ch < kVoiceCount; ++ch)
    CancelCue(ch);
  Mix_HaltChannel(-1);
  for (int ch = 0; ch < kVoiceCount; ++ch)
    Settle(ch);
}

void MixerAudioDevice::SetMasterVolume(float volume) {
  master_ = SanitizeVolume(volume);
  {
    std::lock_guard lock(streamMutex_);
    streamMaster_ = master_;
  }
  for (int ch = 0; ch < kVoiceCount; ++ch) {
    Settle(ch);
    ApplyVolume(ch);
    Cue& cue = cues_[static_cast<std::size_t>(ch)];
    cue.mixVolume.store(MixVolume(cue.volume));
  }
}

void MixerAudioDevice::Pause() {
  {
    std::lock_guard lock(streamMutex_);
    streamsPaused_ = true;
  }
  paused_ = true;
  Mix_Pause(-1);
}

void MixerAudioDevice::Resume() {
  {
    std::lock_guard lock(streamMutex_);
    streamsPaused_ = false;
  }
  paused_ = false;
  Mix_Resume(-1);
}

}  // namespace eng
