/*
 * Detects edits to a running level by comparing stored modification times with fresh ones, and
 * rebuilds a generated map when its source changes. The constructor records the starting times, so
 * the level as it stands then counts as unchanged. Poll checks the source and kits first, runs the
 * generator if one has changed, and then checks the map, so a fresh map is reported by the same
 * call.
 */
#include "engine/data/LevelWatcher.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/platform/Log.h"

namespace eng {

namespace fs = std::filesystem;

LevelWatcher::LevelWatcher(std::string map, std::string levelgen)
    : levelgen_(std::move(levelgen)), source_(SourceOf(map)) {
  // map is moved here in the body, after the initializer list has read it for SourceOf.
  map_.path = std::move(map);
  map_.time = TimeOf(map_.path);
  WatchSource();
}

std::string LevelWatcher::SourceOf(const std::string& map) {
  fs::path p(map);
  if (p.extension() != ".tmj") return {};
  // "levels/cave.v2.tmj" gives "levels/src/cave.v2.level". The suffix is appended because
  // replace_extension would cut off ".v2".
  fs::path level = p.parent_path() / "src" / p.stem();
  level += ".level";
  std::error_code ec;
  return fs::is_regular_file(level, ec) ? level.string() : std::string();
}

fs::file_time_type LevelWatcher::TimeOf(const std::string& path) {
  // A file whose time cannot be read gets the default time, so a missing kit counts as changed
  // once it appears.
  std::error_code ec;
  auto t = fs::last_write_time(path, ec);
  return ec ? fs::file_time_type{} : t;
}

void LevelWatcher::WatchSource() {
  // The source and every "include KIT" line in it (kits sit beside the source).
  sources_.clear();
  if (source_.empty()) return;
  sources_.push_back({source_, TimeOf(source_)});
  std::ifstream in(source_);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("include ")) continue;
    // 8 is the length of "include ". Trailing blanks and the carriage return of a CRLF file would
    // otherwise become part of the file name.
    std::string kit = line.substr(8);
    while (!kit.empty() && (kit.back() == ' ' || kit.back() == '\r' || kit.back() == '\t'))
      kit.pop_back();
    if (kit.empty()) continue;
    std::string path = (fs::path(source_).parent_path() / kit).string();
    sources_.push_back({path, TimeOf(path)});
  }
}

bool LevelWatcher::Regenerate() {
  std::error_code ec;
  if (levelgen_.empty() || !fs::is_regular_file(levelgen_, ec)) {
    LogError("--watch: " + source_ + " changed, but there is no levelgen at " +
             (levelgen_.empty() ? std::string("(unknown)") : levelgen_) +
             " (build tools/levelgen); keeping the running level");
    return false;
  }
  // Paths come from our own command line and the file system; quoted for the shell.
  auto quote = [](const std::string& s) {
    std::string q = "'";
    for (char c : s)
      q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  const std::string outDir = fs::path(map_.path).parent_path().string();
  const std::string command = quote(levelgen_) + " --quiet --out " +
                              quote(outDir.empty() ? "." : outDir) + " " + quote(source_);
  // Blocks until the generator exits, so Poll and its caller wait that long.
  const int status = std::system(command.c_str());
  if (status != 0) {
    LogError("--watch: levelgen failed on " + source_ +
             " (its message is above); keeping the running level");
    return false;
  }
  LogInfo("--watch: regenerated " + map_.path + " from " + source_);
  return true;
}

bool LevelWatcher::Poll() {
  bool sourceChanged = false;
  for (auto& w : sources_) {
    auto t = TimeOf(w.path);
    if (t != w.time) {
      // The new time is stored even if the generator then fails, so a broken source is tried once
      // per edit and not on every Poll.
      w.time = t;
      sourceChanged = true;
    }
  }
  if (sourceChanged) {
    WatchSource();                                       // a kit may have been added or dropped
    if (Regenerate()) map_.time = fs::file_time_type{};  // reload even within the same tick
  }
  auto t = TimeOf(map_.path);
  if (t == map_.time) return false;
  map_.time = t;
  return true;
}

}  // namespace eng
