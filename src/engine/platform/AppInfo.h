#pragma once
// Who the game is, for the stores, the web service and the data folder.
#include <string>

namespace eng {

struct AppInfo {
  std::string identifier;   // "com.morvane.tidelark"
  std::string productName;  // "Tidelark"
  std::string version;      // the build's version, "0.1.0"
};

const AppInfo& GetAppInfo();

// The per-user folder for the save file and preferences (created if missing), without a trailing
// separator: SDL's preference path for "morvane"/"Tidelark", or $HOME/.local/share/tidelark when
// SDL cannot give one. The app uses it unless --data-dir says otherwise.
std::string DefaultDataFolder();

}  // namespace eng
