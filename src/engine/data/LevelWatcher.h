#pragma once
// Watches a level file played with --level --watch (and, for a generated map, the .level source
// and the kits it includes) so a level can be shaped while it runs. Poll() only stats the files;
// it reads or runs anything only once a modification time has changed.
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

class LevelWatcher {
 public:
  // `map` is the .tmj being played; `levelgen` the generator to run when its source changes
  // (may name a missing file: that is said once a source changes).
  LevelWatcher(std::string map, std::string levelgen);

  // The .level source of `map` when it is assets/levels/X.tmj with assets/levels/src/X.level
  // beside it, else empty.
  static std::string SourceOf(const std::string& map);

  // True when the map has changed since the last call (after regenerating it from a changed
  // source). A failed regeneration is logged and reports no change.
  bool Poll();

  const std::string& source() const { return source_; }

 private:
  struct Watched {
    std::string path;
    std::filesystem::file_time_type time{};
  };
  static std::filesystem::file_time_type TimeOf(const std::string& path);
  void WatchSource();
  bool Regenerate();

  Watched map_;
  std::string levelgen_;
  std::string source_;
  std::vector<Watched> sources_;  // the .level and its kits
};

}  // namespace eng
