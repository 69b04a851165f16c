/*
 * Tries the mixer first and falls back to the silent device, so the caller gets a device object
 * either way.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AlsaErrors.h"
#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/platform/Log.h"

namespace eng {

std::unique_ptr<AudioDevice> CreateAudioDevice(bool wantSound) {
  if (wantSound) {
    // Has to come before Open, which starts SDL's audio.
    SilenceAlsaErrors();
    std::string why;
    if (auto mixer = MixerAudioDevice::Open(&why)) return mixer;
    LogInfo("No sound (" + why + "); the game runs silent.");
  }
  return std::make_unique<SilentAudioDevice>();
}

}  // namespace eng
