#pragma once
// Builds scene objects from level data: JSON scenes and templates, and (through a plug-in) Tiled
// maps. Every fault names the file, the object, the field and what is wrong.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/data/Assets.h"

namespace eng {

// One build: a scene, or one copy of a template.
class BuildContext : public LoadContext {
 public:
  BuildContext(World& world, Assets& assets, std::string file)
      : world_(world), assets_(assets), file_(std::move(file)) {}

  World& world() override { return world_; }
  GameObject* ResolveObject(const Json& value, std::string& error) override;
  void Defer(std::function<bool(std::string& error)> fn, std::string fieldName) override;
  const void* FindAsset(const std::string& kind, const std::string& name,
                        std::string& error) override {
    return assets_.Find(kind, name, &error);
  }

  const std::string& file() const { return file_; }
  // Where errors are reported: "object \"Canvas/Score\", Text.text".
  std::string where;
  // Tiled object ids, for object-reference properties.
  std::map<long long, GameObject*> objectsById;
  GameObject* root = nullptr;
  std::vector<GameObject*> built;  // every object made, in order

  // Runs the deferred reference reads; false with the first error.
  bool Finish(std::string& error);

 private:
  struct Deferred {
    std::function<bool(std::string&)> fn;
    std::string where;
    GameObject* root;  // the template root paths start from, or null in a scene
  };
  World& world_;
  Assets& assets_;
  std::string file_;
  std::vector<Deferred> deferred_;
};

class SceneBuilder : public ObjectBuilder {
 public:
  explicit SceneBuilder(Assets& assets) : assets_(assets) {}

  bool SceneExists(const std::string& name) const override;
  bool BuildScene(World& world, const std::string& name, std::string* error) override;
  GameObject* BuildTemplate(World& world, const std::string& templateName,
                            std::string* error) override;

  // How deep children may nest in one scene or template: far beyond any level, and short of
  // what the builder's recursion could take.
  static constexpr int kMaxChildDepth = 100;

  // Builds one object definition (and its template chain and children) under `parent`.
  GameObject* BuildObject(const Json& def, GameObject* parent, BuildContext& ctx,
                          std::string& error);
  // Sets the fields of `component` from a JSON object of field values (keys other than "type").
  bool ApplyFields(Component& component, const Json& values, BuildContext& ctx, std::string& error);
  // Builds a scene from a JSON document already parsed.
  bool BuildJsonScene(World& world, const Json& doc, const std::string& file,
                      std::string* error = nullptr);

  // Tiled maps (.tmj) are built by a plug-in the app installs.
  using MapLoader =
      std::function<bool(World&, const std::string& path, SceneBuilder&, std::string* error)>;
  void SetMapLoader(MapLoader loader) { mapLoader_ = std::move(loader); }
  Assets& assets() { return assets_; }

 private:
  bool ApplyObjectKeys(GameObject& o, const Json& def, BuildContext& ctx, std::string& error);
  bool ApplyComponents(GameObject& o, const Json& list, BuildContext& ctx, std::string& error);

  Assets& assets_;
  MapLoader mapLoader_;
  int templateDepth_ = 0;
  int childDepth_ = 0;
};

// Called once per built tree after its fields and references are set.
void NotifyFieldsLoaded(const std::vector<GameObject*>& objects);

}  // namespace eng
