#include "engine/AppLifecycle.h"

#include <SDL.h>

#include <chrono>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Preferences.h"

namespace eng {
namespace {
AppLifecycle::Handler& GameHandler() {
  static AppLifecycle::Handler handler;
  return handler;
}
std::function<void()>& CacheDropper() {
  static std::function<void()> drop;
  return drop;
}
// Long enough for any frame but a scene load; short enough that Android never thinks the app hung.
constexpr auto kLockWait = std::chrono::milliseconds(1500);
}  // namespace

void AppLifecycle::SetGameHandler(Handler handler) {
  GameHandler() = std::move(handler);
}

void AppLifecycle::SetCacheDropper(std::function<void()> drop) {
  CacheDropper() = std::move(drop);
}

std::recursive_timed_mutex& AppLifecycle::FrameLock() {
  static std::recursive_timed_mutex lock;
  return lock;
}

AppLifecycle::AppLifecycle() {
  current_ = this;
  SDL_AddEventWatch(&AppLifecycle::Watch, this);
}

AppLifecycle::~AppLifecycle() {
  SDL_DelEventWatch(&AppLifecycle::Watch, this);
  if (current_ == this) current_ = nullptr;
}

int AppLifecycle::Watch(void* self, SDL_Event* event) {
  static_cast<AppLifecycle*>(self)->Handle(event->type);
  return 1;
}

bool AppLifecycle::Handle(unsigned sdlEventType) {
  AppEvent e;
  switch (sdlEventType) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      e = AppEvent::EnterBackground;
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      e = AppEvent::EnterForeground;
      break;
    case SDL_APP_LOWMEMORY:
      e = AppEvent::LowMemory;
      break;
    case SDL_APP_TERMINATING:
      e = AppEvent::Terminating;
      break;
    default:
      return false;
  }
  // The lock is recursive: on the game's thread, inside a frame's pump, this goes straight in.
  std::unique_lock lock(FrameLock(), std::defer_lock);
  if (!lock.try_lock_for(kLockWait)) {
    // The frame did not end in time (another thread of SDL's may be waiting on this one).
    deferred_.fetch_or(1u << static_cast<int>(e));
    return true;
  }
  Apply(e);
  return true;
}

void AppLifecycle::RunDeferred() {
  unsigned bits = deferred_.exchange(0);
  for (int i = 0; i < 4; ++i)
    if (bits & (1u << i)) Apply(static_cast<AppEvent>(i));
}

void AppLifecycle::Apply(AppEvent e) {
  // "Will" and "did" come in pairs; the second of each finds the work done.
  if (e == AppEvent::EnterBackground && background_) return;
  if (e == AppEvent::EnterForeground && !background_) return;
  ++counts_[static_cast<int>(e)];
  switch (e) {
    case AppEvent::EnterBackground:
      background_ = true;
      audioWasPaused_ = Audio::paused();
      Audio::setPaused(true);
      break;
    case AppEvent::EnterForeground:
      background_ = false;
      Audio::setPaused(audioWasPaused_);  // the game pauses it again where it stays paused
      break;
    case AppEvent::LowMemory:
      if (CacheDropper()) CacheDropper()();
      break;
    case AppEvent::Terminating:
      break;
  }
  if (GameHandler()) GameHandler()(e);
  if (e != AppEvent::EnterForeground) Prefs().Save();  // logs why when it cannot
}

}  // namespace eng
