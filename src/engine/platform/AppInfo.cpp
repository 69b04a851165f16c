/*
 * Supplies the build-time identity strings and resolves a writable-data path, trying SDL first and
 * the environment second.
 */
#include "engine/platform/AppInfo.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/Log.h"

namespace eng {

const AppInfo& GetAppInfo() {
  static const AppInfo info{TIDELARK_APP_ID, TIDELARK_APP_NAME, TIDELARK_VERSION};
  return info;
}

std::string DefaultDataFolder() {
  std::string folder;
  if (char* path = SDL_GetPrefPath("morvane", "Tidelark")) {
    folder = path;
    SDL_free(path);
  } else {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, giving a path relative to the working directory.
    folder = std::string(home && *home ? home : ".") + "/.local/share/tidelark";
    LogError(std::string("No preference folder from SDL (") + SDL_GetError() + "); using " +
             folder);
    // With an error code, failure is logged instead of thrown, and the path is still returned.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) LogError("Cannot create the data folder " + folder + ": " + ec.message());
  }
  // Stopping at one character keeps a bare "/" intact; "/a/b//" becomes "/a/b".
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
    folder.pop_back();
  return folder;
}

}  // namespace eng
