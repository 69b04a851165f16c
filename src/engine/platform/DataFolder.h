#pragma once
// The folder where the game keeps its save file and preferences.
#include <string>

namespace eng {

// Without a trailing separator. Empty until SetPersistentDataPath is called (the app does it at
// start from --data-dir or SDL_GetPrefPath).
const std::string& PersistentDataPath();
void SetPersistentDataPath(std::string path);

}  // namespace eng
