/*
 * Answers which files lie under an asset root, from one of two sources. Open picks the source: a
 * real folder leaves the set empty, and later queries go to the file system, while index text is
 * parsed once by FromText into a sorted set that answers from memory. The fromIndex_ flag steers
 * Contains and List between the two, and an empty root_ makes both find nothing. PathOf and
 * RelativeOf work on the text of a path alone.
 */
#include "engine/platform/AssetIndex.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "engine/platform/Files.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
bool EndsWith(std::string_view s, std::string_view end) {
  // The size test comes first because the subtraction would wrap for an ending longer than the
  // text.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// "a/./b//c" as "a/b/c"; nothing for a path that is absolute or climbs out with "..".
std::optional<std::string> CleanRelative(std::string_view line) {
  if (line.empty() || line.front() == '/') return std::nullopt;
  std::string out;
  size_t start = 0;
  // The bound includes line.size(), so "a/" gets one last, empty part, which is dropped below.
  while (start <= line.size()) {
    size_t end = line.find('/', start);
    if (end == std::string_view::npos) end = line.size();
    std::string_view part = line.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out.append(part);
    }
    start = end + 1;
  }
  // Input such as "." or "./" has no parts left and would name the root itself, so it counts as no
  // file.
  if (out.empty()) return std::nullopt;
  return out;
}
}  // namespace

AssetIndex AssetIndex::FromText(std::string root, std::string_view text) {
  AssetIndex index;
  index.root_ = std::move(root);
  index.fromIndex_ = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Moves on before the skips below, since a continue would otherwise read the same line again.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Entries are stored cleaned, so Contains must clean its argument the same way to match. The
    // index file's own entry is left out.
    if (auto clean = CleanRelative(line); clean && *clean != kAssetIndexFile)
      index.files_.insert(std::move(*clean));
  }
  return index;
}

AssetIndex AssetIndex::Open(const std::string& root, AssetListing listing, std::string* error) {
  std::error_code ec;
  if (listing == AssetListing::Auto && fs::is_directory(root, ec)) {
    AssetIndex index;
    index.root_ = root;
    return index;
  }
  // Read through SDL_RWops: inside an Android package this is the only way in.
  std::string path = root + "/" + kAssetIndexFile;
  auto text = ReadFileText(path);
  if (!text) {
    if (error) *error = "asset folder " + root + " is neither a folder nor has " + path;
    // Parsing no text still sets fromIndex_, so queries on this root find nothing instead of
    // trying the disk.
    AssetIndex empty = FromText(root, {});
    return empty;
  }
  return FromText(root, *text);
}

bool AssetIndex::IsRoot(const std::string& root) {
  std::error_code ec;
  if (fs::is_directory(root, ec)) return true;
  SDL_RWops* index = SDL_RWFromFile((root + "/" + kAssetIndexFile).c_str(), "rb");
  if (!index) return false;
  SDL_RWclose(index);
  return true;
}

bool AssetIndex::Contains(const std::string& relative) const {
  if (root_.empty()) return false;
  if (fromIndex_) {
    auto clean = CleanRelative(relative);
    return clean && files_.contains(*clean);
  }
  std::error_code ec;
  return fs::is_regular_file(PathOf(relative), ec);
}

std::vector<std::string> AssetIndex::List(std::string_view folder, std::string_view extension,
                                          bool recursive) const {
  std::vector<std::string> out;
  if (root_.empty()) return out;
  std::string prefix(folder);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  if (fromIndex_) {
    for (const std::string& file : files_) {
      if (file.compare(0, prefix.size(), prefix) != 0 || !EndsWith(file, extension)) continue;
      // With prefix "sprites/" (8 characters), "sprites/ui/a.png" has a slash at 10 and is
      // skipped; "sprites/a.png" has none from 8 on and is kept.
      if (!recursive && file.find('/', prefix.size()) != std::string::npos) continue;
      out.push_back(file);
    }
    return out;  // a set is already in name order
  }
  std::error_code ec;
  fs::path dir = fs::path(root_) / folder;
  if (!fs::is_directory(dir, ec)) return out;
  auto add = [&](const fs::directory_entry& entry) {
    if (!entry.is_regular_file(ec) || !EndsWith(entry.path().filename().string(), extension))
      return;
    // Takes the path below dir and puts the prefix back, so results have the same root-relative,
    // '/'-separated form as index entries.
    out.push_back(prefix + fs::relative(entry.path(), dir, ec).generic_string());
  };
  if (recursive) {
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
      add(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(dir, ec))
      add(entry);
  }
  // Directory iteration has no set order; sorting gives the order the index branch returns.
  std::sort(out.begin(), out.end());
  return out;
}

std::string AssetIndex::PathOf(const std::string& relative) const {
  return root_ + "/" + relative;
}

std::optional<std::string> AssetIndex::RelativeOf(const std::string& path) const {
  if (root_.empty()) return std::nullopt;
  std::string prefix = root_;
  // The slash keeps a sibling out: for root "assets", "assets/a.png" gives "a.png" but
  // "assets2/a.png" gives nothing.
  if (prefix.back() != '/') prefix += '/';
  if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return path.substr(prefix.size());
}

}  // namespace eng
