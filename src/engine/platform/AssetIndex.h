#pragma once
// The files under one asset root. On the desktop a root is a folder and is listed from the file
// system. Inside an Android package there is no listing, so a root there carries "index.txt":
// one path per line, relative to the root and '/'-separated, written when the package is made
// (the asset build writes it for the built assets, the Gradle build for both roots).
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The name of the index file at the top of a root.
inline constexpr const char* kAssetIndexFile = "index.txt";

enum class AssetListing {
  Auto,       // the folder when the root is one, else its index
  IndexOnly,  // always the index (a root packed into an Android package)
};

class AssetIndex {
 public:
  AssetIndex() = default;
  // Lists `root`. With no folder and no readable index the root lists nothing, and `error` (when
  // given) says so.
  static AssetIndex Open(const std::string& root, AssetListing listing = AssetListing::Auto,
                         std::string* error = nullptr);
  // Parses index text; blank lines and lines starting with '#' are skipped, "./" and a trailing
  // '\r' are dropped, and a path that climbs out of the root ("..") or is absolute is ignored.
  static AssetIndex FromText(std::string root, std::string_view text);

  // `root` can serve assets: a folder, or (inside a package) a place with a readable index.
  static bool IsRoot(const std::string& root);

  const std::string& root() const { return root_; }
  bool fromIndex() const { return fromIndex_; }

  // `relative` (e.g. "sprites/hero.json") is a file of this root.
  bool Contains(const std::string& relative) const;
  // Files directly in `folder` (or anywhere below it with `recursive`) whose name ends in
  // `extension`, as paths relative to the root, in name order.
  std::vector<std::string> List(std::string_view folder, std::string_view extension,
                                bool recursive = false) const;
  // The full path of a relative one: root + "/" + relative.
  std::string PathOf(const std::string& relative) const;
  // `path` lies inside this root: the part after it, else nothing.
  std::optional<std::string> RelativeOf(const std::string& path) const;

 private:
  std::string root_;
  bool fromIndex_ = false;
  std::set<std::string> files_;  // only for an index; a folder root asks the file system
};

}  // namespace eng
