#pragma once
// The app's life on a phone: sent to the background and brought back, told memory is low, or
// ended by the system. Android may stop the process for good at any time once the app is in the
// background, so these are handled in an SDL event watch the moment SDL sends them, not when the
// frame loop next looks at its queue: when the event has been sent (SDL_PushEvent, or the pump
// that sent it, returns), the game is paused and silent and its save and preferences are on disk.
//
// SDL sends the background and foreground events from the game's own thread, inside the event
// pump; low memory and termination may come from the system's thread. The frame loop holds
// FrameLock() for each frame, so an event from another thread waits for the frame to end before
// it touches game state (for a bounded time: past that it is handled at the next frame instead).
#include <atomic>
#include <functional>
#include <mutex>

union SDL_Event;

namespace eng {

enum class AppEvent {
  EnterBackground,  // hidden (home button, another app, screen off): pause, silence, write
  EnterForeground,  // shown again
  LowMemory,        // write, and let go of what can be loaded again
  Terminating,      // being ended: write
};

class AppLifecycle {
 public:
  // The game's part of each event (pause the level, write the save file), run with the frame
  // lock held. The engine itself silences sound and writes the preferences.
  using Handler = std::function<void(AppEvent)>;
  static void SetGameHandler(Handler handler);
  // What the engine drops on low memory (caches that load again on demand).
  static void SetCacheDropper(std::function<void()> drop);

  // Watches SDL's events until destroyed (SDL's event subsystem must be running).
  AppLifecycle();
  ~AppLifecycle();
  AppLifecycle(const AppLifecycle&) = delete;
  AppLifecycle& operator=(const AppLifecycle&) = delete;

  static std::recursive_timed_mutex& FrameLock();
  // The frame loop calls this at the start of each frame, with the lock held: events that could
  // not wait for the lock are handled now.
  void RunDeferred();

  bool inBackground() const { return background_; }
  // The one watching now, or null (headless tools without a runtime).
  static const AppLifecycle* Current() { return current_; }
  // How often each kind was handled, for tests and the trace.
  int handled(AppEvent e) const { return counts_[static_cast<int>(e)]; }

  // Handles one event as the watch does (SDL's app event types); false for other types.
  bool Handle(unsigned sdlEventType);

 private:
  void Apply(AppEvent e);
  static int Watch(void* self, SDL_Event* event);

  bool background_ = false;
  bool audioWasPaused_ = false;
  int counts_[4] = {};
  std::atomic<unsigned> deferred_{0};  // one bit per AppEvent
  static inline AppLifecycle* current_ = nullptr;
};

}  // namespace eng
