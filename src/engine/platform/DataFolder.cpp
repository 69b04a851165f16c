/*
 * Holds one process-wide folder path in a function-local static; the setter strips trailing
 * separators but keeps a lone "/".
 */
#include "engine/platform/DataFolder.h"

namespace eng {
namespace {
std::string& Folder() {
  static std::string folder;
  return folder;
}
}  // namespace

const std::string& PersistentDataPath() { return Folder(); }

void SetPersistentDataPath(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  Folder() = std::move(path);
}

}  // namespace eng
