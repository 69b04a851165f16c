// Feeds arbitrary bytes to the scene builder as a scene file, with the templates the input names
// under "templates" ({"templates": {"Name": {...}}, "objects": [...]}), against the engine's own
// components. Building must never crash, recurse without end or leak, and every refusal must say
// what is wrong.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Runtime.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneBuilder.h"
#include "engine/physics/Physics2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    eng::RegisterEngineComponents();
    return true;
  }();
  (void)registered;
  auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  eng::Assets assets;
  if (doc.is_object())
    if (auto t = doc.find("templates"); t != doc.end() && t->is_object())
      for (auto& [name, definition] : t->items())
        assets.AddTemplate(name, definition);
  eng::SceneBuilder builder(assets);
  eng::PhysicsSystem physics;
  eng::World world;
  world.AddSystem(&physics);
  world.SetBuilder(&builder);
  std::string error;
  if (doc.is_object()) doc.erase("templates");
  if (!builder.BuildJsonScene(world, doc, "fuzz.json", &error) && error.empty()) __builtin_trap();
  world.Clear();
  return 0;
}
