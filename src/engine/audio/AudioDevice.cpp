#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/SilentAudioDevice.h"

namespace eng {

std::unique_ptr<AudioDevice> CreateAudioDevice(bool wantSound) {
  if (wantSound) {
    std::string why;
    if (auto mixer = MixerAudioDevice::Open(&why)) return mixer;
    SDL_LogInfo(SDL_LOG_CATEGORY_AUDIO, "No sound (%s); the game runs silent.", why.c_str());
  }
  return std::make_unique<SilentAudioDevice>();
}

}  // namespace eng
