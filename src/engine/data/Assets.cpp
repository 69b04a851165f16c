#include "engine/data/Assets.h"

#include <filesystem>

#include "engine/platform/Files.h"

namespace eng {
namespace fs = std::filesystem;

void Assets::SetRoots(std::string sourceDir, std::string builtDir) {
  sourceDir_ = std::move(sourceDir);
  builtDir_ = std::move(builtDir);
  std::error_code ec;
  for (const std::string& root : {sourceDir_, builtDir_}) {
    if (root.empty()) continue;
    for (auto& [folder, ext] : {std::pair{"scenes", ".json"}, std::pair{"levels", ".tmj"}}) {
      fs::path dir = fs::path(root) / folder;
      if (!fs::is_directory(dir, ec)) continue;
      for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ext)
          scenes_[entry.path().stem().string()] = entry.path().string();
    }
    fs::path templ = fs::path(root) / "templates";
    if (!fs::is_directory(templ, ec)) continue;
    for (auto& entry : fs::recursive_directory_iterator(templ, ec)) {
      if (entry.path().extension() != ".json") continue;
      fs::path rel = fs::relative(entry.path(), templ, ec);
      rel.replace_extension();
      templatePaths_[rel.generic_string()] = entry.path().string();
    }
  }
}

std::string Assets::Resolve(const std::string& relative) const {
  if (!builtDir_.empty()) {
    std::string p = builtDir_ + "/" + relative;
    std::error_code ec;
    if (fs::exists(p, ec)) return p;
  }
  return sourceDir_.empty() ? relative : sourceDir_ + "/" + relative;
}

void Assets::AddScene(const std::string& name, const std::string& path) {
  scenes_[name] = path;
}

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
  if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
  auto path = templatePaths_.find(name);
  if (path == templatePaths_.end()) return fail("there is no template named \"" + name + "\"");
  auto text = ReadFileText(path->second);
  if (!text) return fail("cannot read " + path->second);
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return fail(path->second + ": not a JSON object");
  auto& slot = templates_[name];
  slot = std::make_unique<nlohmann::json>(std::move(parsed));
  return slot.get();
}

void Assets::AddTemplate(const std::string& name, nlohmann::json definition) {
  templates_[name] = std::make_unique<nlohmann::json>(std::move(definition));
}

void Assets::RegisterKind(const std::string& kind, Loader loader) {
  loaders_[kind] = std::move(loader);
}

const void* Assets::Find(const std::string& kind, const std::string& name, std::string* error) {
  if (kind == "template") return Template(name, error);
  auto it = loaders_.find(kind);
  if (it == loaders_.end()) {
    if (error) *error = "no loader for " + kind + " assets";
    return nullptr;
  }
  return it->second(name, error);
}

}  // namespace eng
