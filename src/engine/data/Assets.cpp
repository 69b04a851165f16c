/*
 * Maps asset names to files and parsed data. SetRoots lists a source and a built root into two
 * indexes, then fills the scene and template path maps, which later lookups by name use. Path
 * queries go to the indexes, with the built root first. Templates are parsed on first use and
 * kept, while other kinds go to loaders registered by name.
 */
#include "engine/data/Assets.h"

#include <filesystem>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace eng {
namespace fs = std::filesystem;

void Assets::SetRoots(std::string sourceDir, std::string builtDir, AssetListing listing) {
  sourceDir_ = std::move(sourceDir);
  builtDir_ = std::move(builtDir);
  auto open = [listing](const std::string& root) {
    if (root.empty()) return AssetIndex();
    std::string error;
    AssetIndex index = AssetIndex::Open(root, listing, &error);
    if (!error.empty()) LogError(error + "; its assets are missing");
    return index;
  };
  sourceIndex_ = open(sourceDir_);
  builtIndex_ = open(builtDir_);
  // Order decides duplicates, as later entries overwrite earlier ones: built beats source, and
  // within a root a .tmj level beats a .json scene with the same stem.
  for (const AssetIndex* index : {&sourceIndex_, &builtIndex_}) {
    for (auto& [folder, ext] : {std::pair{"scenes", ".json"}, std::pair{"levels", ".tmj"}}) {
      for (const std::string& file : index->List(folder, ext))
        scenes_[fs::path(file).stem().string()] = index->PathOf(file);
    }
    const std::string templates = "templates/";
    for (const std::string& file : index->List("templates", ".json", /*recursive=*/true)) {
      // The 5 is the length of ".json": "templates/enemies/bat.json" has 26 characters, so 26 - 10
      // - 5 = 11 remain, "enemies/bat".
      std::string name = file.substr(templates.size(), file.size() - templates.size() - 5);
      templatePaths_[name] = index->PathOf(file);
    }
  }
}

std::string Assets::Resolve(const std::string& relative) const {
  // Only the built root is checked; the source path is returned even if no such file exists.
  if (builtIndex_.Contains(relative)) return builtIndex_.PathOf(relative);
  return sourceDir_.empty() ? relative : sourceDir_ + "/" + relative;
}

bool Assets::Exists(const std::string& relative) const {
  return builtIndex_.Contains(relative) || sourceIndex_.Contains(relative);
}

bool Assets::FileExists(const std::string& path) const {
  for (const AssetIndex* index : {&builtIndex_, &sourceIndex_}) {
    // Only a root listed from an index file answers here, and its "no" is final. Other paths fall
    // through to the disk.
    if (!index->fromIndex()) continue;
    if (auto relative = index->RelativeOf(path)) return index->Contains(*relative);
  }
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::vector<std::string> Assets::BuiltFiles(std::string_view folder,
                                            std::string_view extension) const {
  std::vector<std::string> paths;
  for (const std::string& file : builtIndex_.List(folder, extension))
    paths.push_back(builtIndex_.PathOf(file));
  return paths;
}

void Assets::AddScene(const std::string& name, const std::string& path) {
  scenes_[name] = path;
}

void Assets::RemoveScene(const std::string& name) {
  scenes_.erase(name);
}

// The pointer refers into scenes_, so it is valid only until that scene is removed.
const std::string* Assets::ScenePath(const std::string& name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : &it->second;
}

std::vector<std::string> Assets::SceneNames() const {
  std::vector<std::string> names;
  for (auto& [n, p] : scenes_)
    names.push_back(n);
  return names;
}

const nlohmann::json* Assets::Template(const std::string& name, std::string* error) {
  auto fail = [error](std::string message) -> const nlohmann::json* {
    if (error) *error = std::move(message);
    return nullptr;
  };
  // The cache comes first, so a template added in code hides a file of the same name.
  if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
  auto path = templatePaths_.find(name);
  if (path == templatePaths_.end()) return fail("there is no template named \"" + name + "\"");
  auto text = ReadAssetText(path->second);
  if (!text) return fail("cannot read " + path->second);
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return fail(path->second + ": not a JSON object");
  // The slot is made only after a successful parse, so a failure caches nothing and the next call
  // tries again.
  auto& slot = templates_[name];
  slot = std::make_unique<nlohmann::json>(std::move(parsed));
  return slot.get();
}

// Replacing an entry frees the old JSON, and pointers Template gave for it dangle.
void Assets::AddTemplate(const std::string& name, nlohmann::json definition) {
  templates_[name] = std::make_unique<nlohmann::json>(std::move(definition));
}

void Assets::DropCaches() {
  // Pointers to the dropped templates die here too. Names without a file path stay, since nothing
  // could reload them.
  std::erase_if(templates_,
                [this](const auto& entry) { return templatePaths_.contains(entry.first); });
}

void Assets::RegisterKind(const std::string& kind, Loader loader) {
  loaders_[kind] = std::move(loader);
}

const void* Assets::Find(const std::string& kind, const std::string& name, std::string* error) {
  // Handled before the loaders, so one registered as "template" is never reached.
  if (kind == "template") return Template(name, error);
  auto it = loaders_.find(kind);
  if (it == loaders_.end()) {
    if (error) *error = "no loader for " + kind + " assets";
    return nullptr;
  }
  return it->second(name, error);
}

}  // namespace eng
