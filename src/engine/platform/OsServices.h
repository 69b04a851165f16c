#pragma once
// What the game asks of the device beyond files: links, network state, screen sleep.
#include <functional>
#include <optional>
#include <string>

namespace eng {

// Opens `url` (https:, mailto:, market:) in the system's handler. False when it could not be
// handed over (empty URL, no handler); the game goes on either way.
bool OpenURL(const std::string& url);
// Replaces the system handler (headless runs record the call instead of opening a browser);
// an empty handler restores the system one.
void SetOpenURLHandler(std::function<bool(const std::string&)> handler);

// True when some network interface other than loopback is up and has an address. It says a
// request may succeed, not that it will.
bool IsNetworkReachable();
// For tests and headless runs: a fixed answer; nullopt asks the system again.
void SetNetworkReachableOverride(std::optional<bool> reachable);

// The device has a touch screen (SDL knows of a touch device; needs the video subsystem).
bool HasTouchScreen();

// False keeps the screen awake during play; true lets the device dim and sleep as usual.
// Needs the video subsystem; before it starts, this does nothing.
void SetScreenSleepAllowed(bool allowed);
// The last setting made (true before any), for tests and the trace.
bool ScreenSleepAllowed();

}  // namespace eng
