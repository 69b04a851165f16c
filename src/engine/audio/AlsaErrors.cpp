#include "engine/audio/AlsaErrors.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace eng {

#if defined(__linux__) && !defined(__ANDROID__)
namespace {

// ALSA's error handler type: file, line, function, error number, printf format and arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaErrors() {
  // SDL loads ALSA itself at run time; the game does not link it. Loading the same library here
  // shares its handler with SDL's copy. The handle is kept for the life of the program.
  static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(&IgnoreAlsaError);
}
#else
void SilenceAlsaErrors() {}
#endif

}  // namespace eng
