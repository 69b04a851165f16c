/*
 * Tests the audio devices and the header readers under them with small WAV and Ogg files made in
 * memory and written to a temporary folder. The silent device is driven by calling Update() with
 * chosen times, so its voices can be checked exactly. The mixer runs in real time on SDL's dummy
 * or disk driver; with the disk driver the mix is read back from a file and searched for gaps. SDL
 * takes its driver from the environment, so those tests set the variables before opening a device
 * and put the driver back straight after.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/OggVorbisHeader.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/audio/WavHeader.h"
#include "engine/platform/Files.h"
#include "synth/Vorbis.h"

namespace {

std::string TempPath(const std::string& name) {
  // A folder of this process alone: tests of other areas may run at the same time.
  auto dir =
      std::filesystem::temp_directory_path() / ("tidelark-tests-audio-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Low byte first, as WAV wants; bits above the sixteenth are dropped. Put32 builds on this with
// the low half first, so 0x12345678 is stored as 78 56 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Copies exactly four characters and no terminator, so a tag must have at least four.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

// A 16-bit PCM WAV of `frames` sample frames (a quiet saw), with an optional chunk before the
// data as many editors write.
std::vector<std::uint8_t> MakeWav(std::uint32_t rate, std::uint16_t channels, std::uint32_t frames,
                                  bool listChunk = false) {
  // Bytes of one frame over its channels: 4 for stereo. Byte rate and data size are multiples of
  // it.
  std::uint16_t block = channels * 2;
  std::vector<std::uint8_t> body;
  PutTag(body, "WAVE");
  PutTag(body, "fmt ");
  Put32(body, 16);
  Put16(body, 1);
  Put16(body, channels);
  Put32(body, rate);
  Put32(body, rate * block);
  Put16(body, block);
  Put16(body, 16);
  if (listChunk) {
    PutTag(body, "LIST");
    // The size field leaves the padding byte out, so a reader that skips just 3 bytes lands one
    // byte short of the data chunk.
    Put32(body, 3);  // odd size: padded to 4
    body.insert(body.end(), {'a', 'b', 'c', 0});
  }
  PutTag(body, "data");
  Put32(body, frames * block);
  // Climbs by 64 and wraps after 64 samples, so values stay between 0 and 4032.
  for (std::uint32_t i = 0; i < frames * channels; ++i)
    Put16(body, (i * 64) & 0x0FFF);
  std::vector<std::uint8_t> file;
  PutTag(file, "RIFF");
  // The RIFF size counts what follows the size field, so it starts at the WAVE tag and is 8 less
  // than the file's length.
  Put32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Writes the bytes as they are, so the tests also use it for Ogg files and for broken ones.
std::string WriteWav(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string path = TempPath(name);
  EXPECT_TRUE(eng::WriteFileAtomic(path, bytes));
  return path;
}

TEST(AudioWav, DurationFromHeader) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint32_t frames;
    bool list;
    double seconds;
  };
  // Duration counts frames, not samples: the stereo case holds 44100 samples but 22050 frames,
  // which is 1 s at 22050 Hz. Its extra chunk must be skipped, and a clip with no frames is valid
  // and lasts 0 s.
  for (Case c : {Case{8000, 1, 4000, false, 0.5}, Case{22050, 2, 22050, true, 1.0},
                 Case{44100, 1, 0, false, 0.0}}) {
    std::string error;
    // With 0 as the file size the header's own data size must stand; the lengths expected here
    // would not come out if it were clamped to 0.
    auto header = eng::ParseWavHeader(MakeWav(c.rate, c.channels, c.frames, c.list), 0, &error);
    ASSERT_TRUE(header) << error;
    EXPECT_DOUBLE_EQ(header->DurationSeconds(), c.seconds) << c.rate << " Hz, " << c.frames;
  }
}

TEST(AudioWav, DataSizeBeyondFileIsClampedToFile) {
  auto bytes = MakeWav(8000, 1, 800);  // 0.1 s
  // A streamed recording leaves the data size at its maximum.
  std::size_t dataSizeAt = bytes.size() - 800 * 2 - 4;
  for (int i = 0; i < 4; ++i)
    bytes[dataSizeAt + i] = 0xFF;
  auto header = eng::ParseWavHeader(bytes, bytes.size(), nullptr);
  ASSERT_TRUE(header);
  EXPECT_DOUBLE_EQ(header->DurationSeconds(), 0.1);
}

TEST(AudioWav, BrokenFilesNameFileAndReason) {
  auto good = MakeWav(8000, 1, 100);
  auto noRiff = good;
  noRiff[0] = 'X';
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + 30);  // inside the format chunk
  auto zeroRate = good;
  // The rate sits at bytes 24 to 27: 12 bytes of RIFF header, 8 of chunk header, then 2 each for
  // format and channels.
  zeroRate[24] = zeroRate[25] = zeroRate[26] = zeroRate[27] = 0;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  for (const Case& c :
       {Case{"norif.wav", noRiff, "not a WAV"}, Case{"cut.wav", cut, "cut off"},
        Case{"rate.wav", zeroRate, "sample rate of 0"}, Case{"empty.wav", {}, "too short"}}) {
    std::string path = WriteWav(c.name, c.bytes);
    std::string error;
    EXPECT_FALSE(eng::ReadWavHeader(path, &error));
    // The message must carry the path as well as the reason, so that a failed load can be traced
    // to its file.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(AudioSilent, LoadsDurationsAndReusesClipForSamePath) {
  eng::SilentAudioDevice audio;
  std::string path = WriteWav("quarter.wav", MakeWav(16000, 1, 4000));
  std::string error;
  eng::ClipId clip = audio.LoadClip(path, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_DOUBLE_EQ(audio.ClipDuration(clip), 0.25);
  // Loading a path again must give the same id, not a second clip.
  EXPECT_EQ(audio.LoadClip(path), clip);

  eng::ClipId missing = audio.LoadClip(TempPath("no-such-sound.wav"), &error);
  EXPECT_FALSE(missing);
  EXPECT_NE(error.find("no-such-sound.wav"), std::string::npos) << error;
  EXPECT_FALSE(audio.Play(missing, false, 1)) << "the empty clip must not take a voice";
}

// Mono Ogg Vorbis of `frames` samples of a quiet chord, as the build encodes music.
std::vector<std::uint8_t> MakeOgg(int rate, std::size_t frames) {
  // The two sines add up to at most 0.3, far from clipping, and both start at 0.
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    samples[i] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 220 * t) +
                                    0.1 * std::sin(2 * std::numbers::pi * 1375 * t));
  }
  return synth::encodeOggVorbis(samples, rate);
}

TEST(AudioOgg, SilentDeviceReadsTheExactLengthOfMusic) {
  struct Case {
    int rate;
    std::size_t frames;
  };
  // The longest stream ends in pages far past the first 64 KiB the reader looks at.
  for (Case c : {Case{22050, 33075}, Case{44100, 44100 * 3 + 17}, Case{44100, 44100 * 20}}) {
    // 33075 frames at 22050 Hz are 1.5 s. The 17 frames past a whole second would expose a length
    // rounded to whole Vorbis blocks instead of taken from the stream's final sample position.
    const auto bytes = MakeOgg(c.rate, c.frames);
    std::string path = WriteWav("music-" + std::to_string(c.frames) + ".ogg", bytes);
    eng::SilentAudioDevice audio;
    std::string error;
    eng::ClipId clip = audio.LoadClip(path, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_DOUBLE_EQ(audio.ClipDuration(clip), static_cast<double>(c.frames) / c.rate)
        << bytes.size() << " bytes";
  }
}

TEST(AudioOgg, BrokenFilesNameFileAndReason) {
  const auto good = MakeOgg(22050, 22050);
  auto opus = good;
  // An Ogg page with one segment has a 28-byte header, so the first packet starts at byte 28. This
  // overwrites its type byte, the "vorbis" mark and the first byte of the version.
  std::copy_n("OpusHead", 8, opus.begin() + 28);
  auto zeroRate = good;
  // Within the packet the rate follows 1 type byte, 6 of "vorbis", 4 of version and 1 of channels,
  // hence 12.
  std::fill_n(zeroRate.begin() + 28 + 12, 4, 0);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  // The first packet is 30 bytes, so its page ends at byte 58. Cutting at 40 stops inside the
  // packet, just before the rate, while cutting at 58 keeps a whole identification header with
  // nothing to play after it.
  for (const Case& c : {Case{"opus.ogg", opus, "not a Vorbis stream"},
                        Case{"rate.ogg", zeroRate, "sample rate of 0"},
                        Case{"cut.ogg", {good.begin(), good.begin() + 40}, "cut off"},
                        Case{"headers.ogg", {good.begin(), good.begin() + 58}, "no sound"}}) {
    std::string path = WriteWav(c.name, c.bytes);
    std::string error;
    eng::SilentAudioDevice audio;
    EXPECT_FALSE(audio.LoadClip(path, &error)) << c.name;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(AudioSilent, VoiceEndsWhenItsClipWouldHave) {
  eng::SilentAudioDevice audio;
  // AddClip takes a length in seconds and needs no file.
  eng::ClipId clip = audio.AddClip(0.5);
  eng::VoiceId once = audio.Play(clip, false, 1);
  eng::VoiceId looped = audio.Play(clip, true, 1);
  // 29 frames come to about 0.483 s, just short of the clip's end; the next one brings the time to
  // 0.5 s.
  for (int frame = 0; frame < 29; ++frame)
    audio.Update(1.0 / 60);
  EXPECT_TRUE(audio.IsPlaying(once)) << "ended before 0.5 s";
  audio.Update(1.0 / 60);
  EXPECT_FALSE(audio.IsPlaying(once)) << "still playing after 0.5 s";
  // 10 s is twenty times the clip's length, so a voice that ignored its loop flag would be long
  // gone.
  for (int frame = 0; frame < 600; ++frame)
    audio.Update(1.0 / 60);
  EXPECT_TRUE(audio.IsPlaying(looped));
  audio.Stop(looped);
  EXPECT_FALSE(audio.IsPlaying(looped));
}

TEST(AudioSilent, PauseHoldsTimeAndVoicesStartedDuringIt) {
  eng::SilentAudioDevice audio;
  eng::ClipId clip = audio.AddClip(1.0);
  eng::VoiceId before = audio.Play(clip, false, 1);
  audio.Update(0.9);
  audio.Pause();
  eng::VoiceId during = audio.Play(clip, false, 1);
  // Far longer than the clip: if paused time counted, both voices would end here.
  audio.Update(10);
  EXPECT_TRUE(audio.IsPlaying(before)) << "time ran on during the pause";
  EXPECT_TRUE(audio.IsPlaying(during));
  audio.Resume();
  // The first voice has now had 0.9 + 0.2 = 1.1 s of its 1 s clip. The one started during the
  // pause has had 0.2 s, since its time starts at the resume.
  audio.Update(0.2);
  EXPECT_FALSE(audio.IsPlaying(before));
  EXPECT_TRUE(audio.IsPlaying(during));
}

TEST(AudioSilent, StaleVoiceIdsNeverTouchTheNewSound) {
  eng::SilentAudioDevice audio;
  eng::ClipId shortClip = audio.AddClip(0.1);
  eng::ClipId longClip = audio.AddClip(10);
  eng::VoiceId old = audio.Play(shortClip, false, 1);
  // Runs past the 0.1 s clip, which frees its slot for the next Play.
  audio.Update(0.2);
  eng::VoiceId fresh = audio.Play(longClip, false, 0.5f);
  ASSERT_EQ(fresh.slot, old.slot) << "test needs the slot to be reused";
  EXPECT_FALSE(audio.IsPlaying(old));
  // Both calls use the ended voice's id. If the slot alone were compared, the first would stop the
  // new sound and the second would raise its volume from 0.5 to 1.
  audio.Stop(old);
  audio.SetVoiceVolume(old, 1);
  EXPECT_TRUE(audio.IsPlaying(fresh));
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(fresh), 0.5f);
  EXPECT_FALSE(audio.IsPlaying(eng::VoiceId{}));
}

TEST(AudioSilent, VoicesBeyondCapacityAreDroppedAndVolumesClamped) {
  eng::SilentAudioDevice audio;
  eng::ClipId clip = audio.AddClip(1);
  // Fills the voices with loops, so none of them can end and free a slot before the next Play.
  for (int i = 0; i < eng::AudioDevice::kVoiceCount; ++i)
    ASSERT_TRUE(audio.Play(clip, true, 1));
  EXPECT_FALSE(audio.Play(clip, false, 1));
  audio.StopAll();
  // A volume of 2 is held to 1, so a master of 0.5 gives 0.5; unclamped, the product would be 1.
  eng::VoiceId v = audio.Play(clip, false, 2.0f);
  audio.SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(v), 0.5f);
  audio.SetMasterVolume(-1);
  EXPECT_EQ(audio.MasterVolume(), 0.0f);
  // NaN compares false with everything, so a clamp made of plain comparisons can let it through.
  // The master goes back to 1 before the check, because at 0 it would hide the voice's own volume.
  audio.SetVoiceVolume(v, std::nanf(""));
  audio.SetMasterVolume(1);
  EXPECT_EQ(audio.EffectiveVolume(v), 0.0f) << "NaN volume must become silence";
}

TEST(AudioSilent, ACueStartsOnTheSampleItsVoiceEnds) {
  eng::SilentAudioDevice audio;
  eng::ClipId intro = audio.AddClip(0.5);
  eng::ClipId theme = audio.AddClip(1.0);
  eng::VoiceId first = audio.Play(intro, false, 1);
  // The cue gets its id at once, before it sounds, so it can be asked about or stopped while it
  // waits.
  eng::VoiceId cue = audio.PlayAfter(first, theme, false, 0.5f);
  ASSERT_TRUE(cue);
  EXPECT_TRUE(audio.IsPlaying(cue)) << "a cue counts as playing while it waits";
  EXPECT_FALSE(audio.PlayAfter(first, theme, false, 1)) << "one cue per voice";
  audio.Update(0.4);
  audio.Update(0.2);  // the intro ends 0.1 s into this frame; the theme has that 0.1 s
  EXPECT_FALSE(audio.IsPlaying(first));
  EXPECT_TRUE(audio.IsPlaying(cue));
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(cue), 0.5f);
  // The theme has had 0.1 + 0.85 = 0.95 s of its 1 s.
  audio.Update(0.85);
  EXPECT_TRUE(audio.IsPlaying(cue));
  // Now 1.01 s, so it is over. Counted from the end of the frame in which the intro stopped, it
  // would be at 0.91 s and still playing.
  audio.Update(0.06);
  EXPECT_FALSE(audio.IsPlaying(cue)) << "the cue's time ran from the intro's end, not the frame's";

  // Cancelled with its voice, and never after a loop or a voice that is gone.
  eng::VoiceId stopped = audio.Play(intro, false, 1);
  // The cue loops, so if it started by mistake it would still be playing after the 2 s below and
  // be noticed.
  eng::VoiceId dropped = audio.PlayAfter(stopped, theme, true, 1);
  audio.Stop(stopped);
  EXPECT_FALSE(audio.IsPlaying(dropped));
  audio.Update(2);
  EXPECT_FALSE(audio.IsPlaying(dropped)) << "a cancelled cue must not start later";
  // A loop has no end for a cue to wait for, and a stopped voice has already passed its own; both
  // get an empty id.
  EXPECT_FALSE(audio.PlayAfter(audio.Play(intro, true, 1), theme, false, 1));
  EXPECT_FALSE(audio.PlayAfter(stopped, theme, false, 1));
  // Stopping the cue leaves its voice alone.
  eng::VoiceId kept = audio.Play(intro, false, 1);
  audio.Stop(audio.PlayAfter(kept, theme, false, 1));
  EXPECT_TRUE(audio.IsPlaying(kept));
}

// A WAV of constant samples, so a gap of silence in a mix of it shows as zeros.
std::vector<std::uint8_t> MakeLevelWav(std::uint32_t rate, std::uint32_t frames,
                                       std::int16_t level) {
  // MakeWav puts the samples last, so the final 2 * frames bytes are overwritten in place. A level
  // of -6000 is 0xE890 and is stored as 90 E8.
  auto bytes = MakeWav(rate, 1, frames);
  for (std::uint32_t i = 0; i < frames; ++i) {
    bytes[bytes.size() - 2 * frames + 2 * i] = static_cast<std::uint8_t>(level & 0xFF);
    bytes[bytes.size() - 2 * frames + 2 * i + 1] = static_cast<std::uint8_t>((level >> 8) & 0xFF);
  }
  return bytes;
}

// What the mixer sends to the sound card, caught by SDL's disk driver: the cued clip follows
// its voice sample for sample, with no buffer of silence between them.
TEST(AudioMixer, ACueFollowsItsVoiceWithoutAGapInTheMix) {
  const std::string out = TempPath("cue-mix.raw");
  // Clears the output of an earlier run, so the samples counted below come from this mix.
  std::filesystem::remove(out);
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  std::string error;
  auto mixer = eng::MixerAudioDevice::Open(&error);
  // An unset variable is removed again rather than set to an empty string, so later tests find the
  // environment as it was.
  if (previous) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_TRUE(mixer) << error;
  constexpr std::uint32_t kIntro = 13230, kTheme = 8820;  // 0.3 s and 0.2 s
  // Opposite signs let the two clips be told apart in the mix, and neither contains a zero that
  // could pass for silence.
  eng::ClipId intro = mixer->LoadClip(WriteWav("cue-a.wav", MakeLevelWav(44100, kIntro, 6000)));
  eng::ClipId theme = mixer->LoadClip(WriteWav("cue-b.wav", MakeLevelWav(44100, kTheme, -6000)));
  ASSERT_TRUE(intro && theme);
  eng::VoiceId first = mixer->Play(intro, false, 1);
  eng::VoiceId cue = mixer->PlayAfter(first, theme, false, 1);
  ASSERT_TRUE(cue);
  EXPECT_FALSE(mixer->PlayAfter(first, theme, false, 1)) << "one cue per voice";
  // Waits at most 300 times 5 ms, about 1.5 s or longer if sleeps overrun, so a voice that never
  // ends fails the test instead of hanging it.
  for (int i = 0; i < 300 && mixer->IsPlaying(first); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(mixer->IsPlaying(cue)) << "the cue took over when its voice ended";
  for (int i = 0; i < 300 && mixer->IsPlaying(cue); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(mixer->IsPlaying(cue));
  mixer.reset();  // closes the file

  std::ifstream in(out, std::ios::binary);
  std::vector<char> raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::int16_t> left;
  // The low byte is masked because char may be signed: 0x90 would otherwise widen to a negative
  // number and overwrite the high byte. A lone last byte is ignored.
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2)  // 16-bit mono, as the mixer opens it
    left.push_back(static_cast<std::int16_t>((raw[i] & 0xFF) | (raw[i + 1] << 8)));
  // Runs of the same sign: silence, the intro (positive), the theme (negative), silence.
  std::vector<std::pair<int, std::size_t>> runs;
  for (std::int16_t v : left) {
    const int sign = (v > 0) - (v < 0);
    // A new run starts when the sign changes. The expected list is {0, n}, {1, 13230}, {-1, 8820},
    // {0, m}, where the silence around the clips may have any length.
    if (runs.empty() || runs.back().first != sign) runs.push_back({sign, 0});
    ++runs.back().second;
  }
  auto first_sound = std::find_if(runs.begin(), runs.end(), [](auto& r) { return r.first != 0; });
  // Both clips' runs must exist before they are indexed below.
  ASSERT_GE(std::distance(first_sound, runs.end()), 2) << "no sound was mixed";
  EXPECT_EQ(first_sound[0].first, 1);
  // An exact count also shows that no sample of the intro was dropped or repeated on the way to
  // the cue.
  EXPECT_EQ(first_sound[0].second, kIntro);
  EXPECT_EQ(first_sound[1].first, -1) << "silence between the intro and its theme";
  EXPECT_EQ(first_sound[1].second, kTheme);
}

// SDL's dummy driver opens on every machine, with or without a sound card.
TEST(AudioMixer, OpensLoadsAndPlaysOnDummyDriver) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto mixer = eng::MixerAudioDevice::Open(&error);
  if (previous) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  ASSERT_TRUE(mixer) << error;
  std::string path = WriteWav("mixer.wav", MakeWav(22050, 1, 22050 * 2));
  eng::ClipId clip = mixer->LoadClip(path, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_NEAR(mixer->ClipDuration(clip), 2.0, 0.01);
  // 44541 samples at 44100 Hz are 1.01 s; the tolerance below is half a sample.
  eng::ClipId music = mixer->LoadClip(WriteWav("mixer.ogg", MakeOgg(44100, 44100 + 441)), &error);
  ASSERT_TRUE(music) << "the mixer plays Ogg Vorbis music: " << error;
  EXPECT_NEAR(mixer->ClipDuration(music), 1.01, 0.5 / 44100)
      << "to the sample, so loops are seamless";

  eng::VoiceId voice = mixer->Play(clip, false, 0.8f);
  ASSERT_TRUE(voice);
  EXPECT_TRUE(mixer->IsPlaying(voice));
  mixer->Pause();
  EXPECT_TRUE(mixer->IsPlaying(voice)) << "a paused voice still counts as playing";
  mixer->Resume();
  mixer->Stop(voice);
  EXPECT_FALSE(mixer->IsPlaying(voice));
  eng::VoiceId next = mixer->Play(clip, true, 1);
  EXPECT_TRUE(mixer->IsPlaying(next));
  // The stopped voice's id must not come back to life when a new sound starts.
  EXPECT_FALSE(mixer->IsPlaying(voice));
  mixer->StopAll();
  EXPECT_FALSE(mixer->IsPlaying(next));

  // Has the right tag but ends inside the size field.
  std::string broken = WriteWav("mixer-broken.wav", {'R', 'I', 'F', 'F', 0, 0});
  EXPECT_FALSE(mixer->LoadClip(broken, &error));
  EXPECT_NE(error.find(broken), std::string::npos) << error;
}

// Music streams from its Ogg Vorbis bytes: an intro runs into its looping theme with no gap, and
// the theme goes round its seam, as the disk driver hears the mix.
TEST(AudioMixer, MusicStreamsIntoItsThemeAndLoops) {
  const std::string out = TempPath("stream-mix.raw");
  std::filesystem::remove(out);
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  std::string error;
  auto mixer = eng::MixerAudioDevice::Open(&error);
  if (previous) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_TRUE(mixer) << error;
  // 11025 samples are 0.25 s, and the theme's 13230 are 0.3 s.
  eng::ClipId intro = mixer->LoadClip(WriteWav("stream-a.ogg", MakeOgg(44100, 11025)), &error);
  eng::ClipId theme = mixer->LoadClip(WriteWav("stream-b.ogg", MakeOgg(44100, 13230)), &error);
  ASSERT_TRUE(intro && theme) << error;
  EXPECT_DOUBLE_EQ(mixer->ClipDuration(theme), 0.3);
  eng::VoiceId first = mixer->Play(intro, false, 1);
  eng::VoiceId cue = mixer->PlayAfter(first, theme, true, 1);
  ASSERT_TRUE(first && cue);
  // The cue is still waiting here, yet it is already known to loop, so nothing can be queued
  // behind it.
  EXPECT_FALSE(mixer->PlayAfter(cue, intro, false, 1)) << "nothing follows a loop";
  for (int i = 0; i < 300 && mixer->IsPlaying(first); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(mixer->IsPlaying(first));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the theme, twice round
  EXPECT_TRUE(mixer->IsPlaying(cue)) << "a looping stream never ends";
  mixer->Stop(cue);
  EXPECT_FALSE(mixer->IsPlaying(cue));
  // Closes the disk driver's file, so the whole mix can be read back.
  mixer.reset();

  std::ifstream in(out, std::ios::binary);
  std::vector<char> raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::int16_t> mix;
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
    mix.push_back(static_cast<std::int16_t>((raw[i] & 0xFF) | (raw[i + 1] << 8)));
  // Allows one step either way, since decoded Vorbis need not land on exactly zero.
  auto quiet = [](std::int16_t v) { return std::abs(v) <= 1; };
  const auto begin = std::find_if_not(mix.begin(), mix.end(), quiet);
  // Searches from the back; base() then points just past the last sample that is not quiet, which
  // leaves the silence after the music out of the gap search.
  const auto end = std::find_if_not(mix.rbegin(), mix.rend(), quiet).base();
  // 39690 samples are 0.9 s, more than the 0.25 + 0.3 + 0.3 = 0.85 s that the intro and two rounds
  // of the theme take.
  ASSERT_GT(end - begin, 44100 * 9 / 10) << "the intro and the theme twice round were not mixed";
  // The chord's slope near zero moves hundreds of steps a sample: three near-zero samples in a
  // row are a gap, at the cue or at the loop's seam.
  std::size_t run = 0, longest = 0;
  for (auto it = begin; it != end; ++it) {
    // A louder sample resets the count. The chord starts at zero, so one or two quiet samples at a
    // seam are normal.
    run = quiet(*it) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 3u) << "a gap of " << longest << " samples in the music";
}

TEST(AudioFactory, FallsBackToSilentWithoutASoundDevice) {
  EXPECT_TRUE(eng::CreateAudioDevice(false)->IsSilent());
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  // SDL cannot start a driver it does not know, which stands in for a machine with no sound card.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto audio = eng::CreateAudioDevice(true);
  if (previous) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  ASSERT_TRUE(audio);
  EXPECT_TRUE(audio->IsSilent()) << "a machine without sound must still get a working device";
  // Adds a 1 s clip without a file and plays it, to show that the fallback device really keeps
  // voices.
  EXPECT_TRUE(audio->IsPlaying(
      audio->Play(static_cast<eng::SilentAudioDevice&>(*audio).AddClip(1), false, 1)));
}

}  // namespace
