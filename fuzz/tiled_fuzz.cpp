// Feeds arbitrary bytes to the Tiled map reader as a map file. External tilesets and templates are
// served from a small in-memory set, so the fuzzer also reaches template merging and GID
// remapping without touching the disk. The reader must never crash, hang or leak on any input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/data/TiledMap.h"

namespace {

const std::map<std::string, std::string>& Files() {
  static const std::map<std::string, std::string> files = {
      {"fuzz/tiles.tsj",
       R"({"columns":2,"image":"t.png","margin":1,"spacing":1,"tilecount":4,"tileheight":16,
           "tiles":[{"id":1,"objectgroup":{"objects":[{"id":1,"polygon":[{"x":0,"y":0},
           {"x":16,"y":0},{"x":16,"y":16}],"x":0,"y":0}]},"properties":[{"name":"s",
           "type":"string","value":"ice"}]}],"tilewidth":16,"type":"tileset","version":"1.10"})"},
      {"fuzz/egg.tj",
       R"({"object":{"gid":2,"height":16,"name":"Egg","properties":[{"name":"content",
           "type":"string","value":"fruit"}],"type":"Egg","width":16},
           "tileset":{"firstgid":1,"source":"tiles.tsj"},"type":"template"})"},
      {"fuzz/spike.tj",
       R"({"object":{"name":"Spike","polygon":[{"x":0,"y":0},{"x":8,"y":-8},{"x":16,"y":0}],
           "type":"Hazard"},"type":"template"})"},
  };
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto reader = [](const std::string& path) -> std::optional<std::string> {
    auto it = Files().find(path);
    if (it == Files().end()) return std::nullopt;
    return it->second;
  };
  std::string error;
  auto map = eng::ParseTiledMapText(text, "fuzz/map.tmj", &error, reader);
  if (!map) {
    // Every failure must explain itself.
    if (error.empty()) __builtin_trap();
    return 0;
  }
  // Walk what was read the way the level loader will.
  eng::TiledToWorld world(*map, 80);
  for (const eng::TiledLayer& layer : map->layers) {
    for (int row = 0; row < layer.height; ++row) {
      for (int column = 0; column < layer.width; ++column) {
        const eng::TiledTile& tile = layer.At(column, row);
        if (!tile.Empty() && !map->ResolveGid(tile.gid)) __builtin_trap();
      }
    }
    for (const eng::TiledObject& object : layer.objects) {
      // Whatever the file says, nothing that is not a finite number may reach physics.
      eng::Vec2 center = world.Center(object);
      if (!std::isfinite(center.x) || !std::isfinite(center.y)) __builtin_trap();
      for (eng::Vec2 p : world.WorldPoints(object)) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
      }
      if (map->FindObject(object.id) == nullptr) __builtin_trap();
    }
  }
  return 0;
}
