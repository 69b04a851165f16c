/*
 * Passes the game's requests to SDL and the system's network interface list. Links and network
 * state each have a replaceable answer, held in a function-local static and checked before the
 * system is asked. The sleep setting is remembered here as well as passed to SDL, so it can be
 * read back.
 */
#include "engine/platform/OsServices.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "engine/platform/Log.h"

namespace eng {
namespace {
std::function<bool(const std::string&)>& UrlHandler() {
  static std::function<bool(const std::string&)> handler;
  return handler;
}

std::optional<bool>& ReachableOverride() {
  static std::optional<bool> reachable;
  return reachable;
}
}  // namespace

bool OpenURL(const std::string& url) {
  if (url.empty()) {
    LogError("OpenURL: empty URL");
    return false;
  }
  if (UrlHandler()) return UrlHandler()(url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    LogError("OpenURL: cannot open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void SetOpenURLHandler(std::function<bool(const std::string&)> handler) {
  UrlHandler() = std::move(handler);
}

bool IsNetworkReachable() {
  // This tests whether an override is set, not its value, so a forced false is returned too.
  if (ReachableOverride()) return *ReachableOverride();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool reachable = false;
  for (ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
    // getifaddrs may list an interface without an address, and reading its family would then
    // dereference null.
    if (!entry->ifa_addr) continue;
    int family = entry->ifa_addr->sa_family;
    unsigned flags = entry->ifa_flags;
    reachable = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
                (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  // The loop leaves early only through its condition, so the list is freed on every path after a
  // successful getifaddrs.
  freeifaddrs(list);
  return reachable;
}

void SetNetworkReachableOverride(std::optional<bool> reachable) {
  ReachableOverride() = reachable;
}

namespace {
bool g_sleepAllowed = true;
}

bool ScreenSleepAllowed() {
  return g_sleepAllowed;
}

void SetScreenSleepAllowed(bool allowed) {
  g_sleepAllowed = allowed;
  if (allowed)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

bool HasTouchScreen() {
  // The subsystem check comes first, so SDL is asked for touch devices only once video has
  // started.
  return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumTouchDevices() > 0;
}

}  // namespace eng
