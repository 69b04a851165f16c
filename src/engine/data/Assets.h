#pragma once
// The asset catalogue: where scenes, levels, templates, sprites and clips are found, and the
// loaders for each kind of asset that level data names.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/AssetIndex.h"

namespace eng {

class Assets {
 public:
  // Source assets (scenes, levels, templates) and built assets (atlases, sounds), each may be
  // empty. Lists the scene, level and template folders: from the file system where a root is a
  // folder, else (inside an Android package, or always with IndexOnly) from its index.txt.
  void SetRoots(std::string sourceDir, std::string builtDir,
                AssetListing listing = AssetListing::Auto);
  const std::string& sourceDir() const { return sourceDir_; }
  const std::string& builtDir() const { return builtDir_; }

  // A path under the built folder if the file is there, else under the source folder.
  std::string Resolve(const std::string& relative) const;
  // `relative` is a file of the built or the source root.
  bool Exists(const std::string& relative) const;
  // A file path (as Resolve gives, or one a level names): inside a root the root's listing
  // answers, elsewhere the file system.
  bool FileExists(const std::string& path) const;
  // Files of the built root directly in `folder` ending in `extension`, as full paths in name
  // order (the sprite atlases).
  std::vector<std::string> BuiltFiles(std::string_view folder, std::string_view extension) const;

  // Scenes: "<name>.json" under scenes/ and "<name>.tmj" under levels/, by file stem.
  void AddScene(const std::string& name, const std::string& path);
  // Takes a scene out of the listing, as a build that does not ship it (a smaller game, a test).
  void RemoveScene(const std::string& name);
  const std::string* ScenePath(const std::string& name) const;
  std::vector<std::string> SceneNames() const;

  // Templates: "<name>.json" under templates/ (sub-folders give "folder/name").
  const nlohmann::json* Template(const std::string& name, std::string* error = nullptr);
  void AddTemplate(const std::string& name, nlohmann::json definition);
  // Forgets the templates read from files (low memory); they are read again when next used.
  // Templates added in code stay.
  void DropCaches();

  // Other kinds ("sprite", "clip", "animator", "font") are served by the module that owns them.
  // Like every loader of the engine, they return nothing on failure, with the message in `error`
  // when given.
  using Loader = std::function<const void*(const std::string& name, std::string* error)>;
  void RegisterKind(const std::string& kind, Loader loader);
  const void* Find(const std::string& kind, const std::string& name, std::string* error = nullptr);

 private:
  std::string sourceDir_;
  std::string builtDir_;
  AssetIndex sourceIndex_;
  AssetIndex builtIndex_;
  std::map<std::string, std::string> scenes_;
  std::map<std::string, std::string> templatePaths_;
  std::map<std::string, std::unique_ptr<nlohmann::json>> templates_;
  std::map<std::string, Loader> loaders_;
};

}  // namespace eng
