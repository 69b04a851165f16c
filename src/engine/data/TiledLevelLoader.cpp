#include "engine/data/TiledLevelLoader.h"

#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/data/TiledMap.h"
#include "engine/platform/Files.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TileLayerRenderer.h"

namespace eng {
namespace {

// Recurses through the members of a class property. A file property already holds a resolved path
// and goes out as plain text, and a type that no case names gives null.
Json PropertyToJson(const TiledProperty& p) {
  switch (p.type) {
    case TiledPropertyType::String:
    case TiledPropertyType::File:
      return p.stringValue;
    case TiledPropertyType::Int:
      return p.intValue;
    case TiledPropertyType::Float:
      return p.floatValue;
    case TiledPropertyType::Bool:
      return p.boolValue;
    case TiledPropertyType::Object:
      // Tiled writes 0 for an object property that points at nothing, so 0 becomes null; another
      // value stays a number, the id of the object meant.
      return p.intValue == 0 ? Json() : Json(p.intValue);
    case TiledPropertyType::Color: {
      // Ten bytes hold the "#", eight hex digits and the terminator. Alpha comes first: a 255, r
      // 255, g 128, b 0 is written as "#ffff8000".
      char buf[10];
      std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", p.colorValue.a, p.colorValue.r,
                    p.colorValue.g, p.colorValue.b);
      return std::string(buf);
    }
    case TiledPropertyType::Class: {
      Json o = Json::object();
      for (auto& m : p.members)
        o[m.name] = PropertyToJson(m);
      return o;
    }
  }
  return {};
}

// The component type of a template (or its base templates) that has this field, or "".
std::string ComponentWithField(Assets& assets, const Json* def, const std::string& field,
                               int depth = 0) {
  // The definition's own list is searched before its base template, so the nearest owner of the
  // field wins, and within one list the first entry does. The depth limit ends the climb when
  // templates name each other in a circle.
  if (!def || depth > 16) return {};
  if (auto c = def->find("components"); c != def->end() && c->is_array())
    for (auto& entry : *c) {
      std::string type = entry.value("type", std::string());
      const ComponentType* info = ComponentRegistry::Get().Find(type);
      if (info && info->FindField(field)) return type;
    }
  if (auto t = def->find("template"); t != def->end() && t->is_string()) {
    std::string err;
    return ComponentWithField(assets, assets.Template(t->get<std::string>(), &err), field,
                              depth + 1);
  }
  return {};
}

// Climbs the template chain as ComponentWithField does, but compares the type text alone and does
// not ask the registry.
bool HasComponent(Assets& assets, const Json* def, const std::string& type, int depth = 0) {
  if (!def || depth > 16) return false;
  if (auto c = def->find("components"); c != def->end() && c->is_array())
    for (auto& entry : *c)
      if (entry.value("type", std::string()) == type) return true;
  if (auto t = def->find("template"); t != def->end() && t->is_string()) {
    std::string err;
    return HasComponent(assets, assets.Template(t->get<std::string>(), &err), type, depth + 1);
  }
  return false;
}

// Finds the entry of this type or appends a bare one, so the shape and several properties can fill
// the same entry. The reference points into the JSON array, and a later call that appends may move
// the array's storage, so finish with it before calling again.
Json& ComponentEntry(Json& def, const std::string& type) {
  for (auto& entry : def["components"])
    if (entry["type"] == type) return entry;
  def["components"].push_back({{"type", type}});
  return def["components"].back();
}

// Tilesets and their images are made by the build: a map in the source assets that names
// "../tilesets/x.tsj" finds it in the built assets folder when the source folder has none.
std::string BuiltFallback(const Assets& assets, const std::string& path) {
  std::error_code ec;
  if (assets.FileExists(path) || assets.sourceDir().empty() || assets.builtDir().empty())
    return path;
  auto normal = std::filesystem::absolute(path, ec).lexically_normal().generic_string();
  auto source =
      std::filesystem::absolute(assets.sourceDir(), ec).lexically_normal().generic_string();
  // The slash makes the prefix test stop at a folder boundary; without it "/game/assets" would
  // also match "/game/assets2/x.tsj". With it, "/game/assets/maps/../tilesets/x.tsj" is normalised
  // and looked up as "tilesets/x.tsj" under the built folder.
  if (!source.empty() && source.back() != '/') source += '/';
  if (normal.compare(0, source.size(), source) != 0) return path;
  std::string built = assets.builtDir() + "/" + normal.substr(source.size());
  return assets.FileExists(built) ? built : path;
}

// A property of the tile, else of its tileset, else of the layer.
const TiledProperty* TileProperty(const TiledTileInfo* info, const TiledTileset& set,
                                  const TiledLayer* layer, std::string_view name) {
  // `info` is null for a tile without an entry in its tileset, and the search then starts at the
  // tileset. A null `layer` leaves out the last step.
  if (info)
    if (const TiledProperty* p = FindTiledProperty(info->properties, name)) return p;
  if (const TiledProperty* p = FindTiledProperty(set.properties, name)) return p;
  return layer ? FindTiledProperty(layer->properties, name) : nullptr;
}

// A missing property and one of another type both give empty text, so a "tag" typed as a number
// counts as no tag.
std::string StringProperty(const TiledProperty* p) {
  return p && (p->type == TiledPropertyType::String || p->type == TiledPropertyType::File)
             ? p->stringValue
             : std::string();
}

// Solid when the tile has shapes from Tiled's collision editor or "collider": "box" (a tile's own
// "collider": "none" takes back its tileset's).
bool IsSolidTile(const TiledTileInfo* info, const TiledTileset& set) {
  // Collision shapes settle the matter first, so "collider": "none" has no effect on a tile that
  // has them. They only mark the tile as solid: AddTileColliders covers the whole cell whatever
  // their outline.
  if (info && !info->collision.empty()) return true;
  return StringProperty(TileProperty(info, set, nullptr, "collider")) == "box";
}

// What the tile helpers need for one layer. The members are references, so it must not outlive
// what BuildMapLayer was given; `textures` is shared with the other layers of the build.
struct TileLayerBuild {
  const TiledMap& map;
  const TiledLayer& layer;
  const TiledToWorld& toWorld;
  Assets& assets;
  World& world;
  std::map<const TiledTileset*, TextureId>& textures;
  const std::string& path;
};

// The picture of one tile of a tileset into `cell` (its texture stays kNoTexture for an id past
// the tileset's image). False with a message for an image that cannot be loaded.
bool TilePicture(TileLayerBuild& b, RenderDevice& device, const TiledTileset& set, int localId,
                 TileCell& cell, Vec2* tileSize, std::string& error) {
  int x = 0, y = 0;
  if (set.TileImageOrigin(localId, &x, &y)) {
    auto [slot, fresh] = b.textures.try_emplace(&set, kNoTexture);
    if (fresh) {
      std::string image = BuiltFallback(b.assets, set.image);
      std::string why;
      slot->second = device.LoadTexture(image, &why);
      if (slot->second == kNoTexture) {
        error = b.path + ": tileset \"" + set.name + "\": cannot load its image " + image +
                (why.empty() ? "" : ": " + why);
        return false;
      }
    }
    cell.texture = slot->second;
    cell.source = {x, y, set.tileWidth, set.tileHeight};
    if (tileSize) *tileSize = b.toWorld.Size(set.tileWidth, set.tileHeight);
  } else if (const TiledTileInfo* info = set.FindTile(localId); info && !info->image.empty()) {
    std::string image = BuiltFallback(b.assets, info->image);
    std::string why;
    cell.texture = device.LoadTexture(image, &why);
    if (cell.texture == kNoTexture) {
      error = b.path + ": tileset \"" + set.name + "\", tile " + std::to_string(info->id) +
              ": cannot load its image " + image + (why.empty() ? "" : ": " + why);
      return false;
    }
    cell.source = {0, 0, info->imageWidth, info->imageHeight};
  }
  return true;
}

// The animation of a tileset tile, made once per layer however many cells show it. -1 with no
// message for a tile that does not move; -1 with a message for a frame that names no picture.
int TileAnimationOf(TileLayerBuild& b, RenderDevice& device, const TiledTileset& set,
                    const TiledTileInfo& info, std::vector<TileAnimation>& animations,
                    std::map<std::pair<const TiledTileset*, int>, int>& made, std::string& error) {
  if (info.animation.empty()) return -1;
  auto [slot, fresh] = made.try_emplace({&set, info.id}, -1);
  if (!fresh) return slot->second;
  TileAnimation animation;
  for (const TiledAnimationFrame& f : info.animation) {
    TileCell picture;
    if (!TilePicture(b, device, set, f.tileId, picture, nullptr, error)) return -1;
    if (picture.Empty()) {
      error = b.path + ": tileset \"" + set.name + "\", tile " + std::to_string(info.id) +
              ": an animation frame shows tile " + std::to_string(f.tileId) +
              ", which has no picture in the tileset";
      return -1;
    }
    animation.frames.push_back({picture.texture, picture.source, f.durationMs});
  }
  slot->second = int(animations.size());
  animations.push_back(std::move(animation));
  return slot->second;
}

// The layer's pictures, one per cell, and the animations its cells show. False with a message
// for a tileset image that cannot be loaded.
bool MakeTileCells(TileLayerBuild& b, RenderDevice& device, std::vector<TileCell>& cells,
                   std::vector<TileAnimation>& animations, Vec2& tileSize, std::string& error) {
  cells.assign(b.layer.tiles.size(), TileCell{});
  animations.clear();
  std::map<std::pair<const TiledTileset*, int>, int> made;
  tileSize = b.toWorld.Size(b.map.tileWidth, b.map.tileHeight);
  for (size_t i = 0; i < b.layer.tiles.size(); ++i) {
    const TiledTile& t = b.layer.tiles[i];
    if (t.Empty()) continue;
    auto resolved = b.map.ResolveGid(t.gid);
    if (!resolved) {
      error = b.path + ": layer \"" + b.layer.name + "\": tile " + std::to_string(t.gid) +
              " belongs to no tileset";
      return false;
    }
    const TiledTileset& set = *resolved->tileset;
    TileCell cell;
    if (!TilePicture(b, device, set, resolved->localId, cell, &tileSize, error)) return false;
    if (cell.Empty()) continue;  // a tile id past the tileset's image: nothing to draw
    if (const TiledTileInfo* info = set.FindTile(resolved->localId)) {
      cell.animation = TileAnimationOf(b, device, set, *info, animations, made, error);
      if (!error.empty()) return false;
    }
    cells[i] = OrientTileCell(cell, t.flipHorizontal, t.flipVertical, t.flipDiagonal);
  }
  return true;
}

// Static ground from solid tiles: one box per horizontal run of solid cells that share tag and
// layer, grouped into one object per (tag, layer) under the layer's object.
void AddTileColliders(TileLayerBuild& b, Json& layerDef, std::string& error) {
  // A decoration layer painted with solid tiles opts out with "collides": false.
  if (const TiledProperty* p = FindTiledProperty(b.layer.properties, "collides");
      p && p->type == TiledPropertyType::Bool && !p->boolValue)
    return;
  // The map layer's "layer" property is the default physics layer for its tiles. It is checked
  // even when the layer turns out to hold no solid tile.
  std::string physicsLayer = StringProperty(FindTiledProperty(b.layer.properties, "layer"));
  if (physicsLayer.empty()) physicsLayer = "Ground";
  if (b.world.NameToLayer(physicsLayer) < 0) {
    error = b.path + ": layer \"" + b.layer.name + "\": property \"layer\" names no layer \"" +
            physicsLayer + "\" of the project";
    return;
  }
  Vec2 cell = b.toWorld.Size(b.map.tileWidth, b.map.tileHeight);
  std::map<std::tuple<std::string, std::string>, Json> groups;
  for (int row = 0; row < b.layer.height; ++row) {
    int column = 0;
    while (column < b.layer.width) {
      // Reports whether the cell in column `c` of this row is solid and, if so, its tag and
      // physics layer. The tag may come from the map layer; the "layer" lookup passes null
      // instead, because physicsLayer already carries the map layer's value.
      auto solidTag = [&](int c, std::string& tag, std::string& onLayer) {
        const TiledTile& t = b.layer.At(c, row);
        if (t.Empty()) return false;
        auto resolved = b.map.ResolveGid(t.gid);
        if (!resolved) return false;
        const TiledTileInfo* info = resolved->tileset->FindTile(resolved->localId);
        if (!IsSolidTile(info, *resolved->tileset)) return false;
        tag = StringProperty(TileProperty(info, *resolved->tileset, &b.layer, "tag"));
        onLayer = StringProperty(TileProperty(info, *resolved->tileset, nullptr, "layer"));
        if (onLayer.empty()) onLayer = physicsLayer;
        return true;
      };
      std::string tag, onLayer;
      if (!solidTag(column, tag, onLayer)) {
        ++column;
        continue;
      }
      // `end` is one past the last cell of the run. It may rest on a solid cell of another group,
      // which the next pass starts from.
      int end = column + 1;
      std::string nextTag, nextLayer;
      while (end < b.layer.width && solidTag(end, nextTag, nextLayer) && nextTag == tag &&
             nextLayer == onLayer)
        ++end;
      if (b.world.NameToLayer(onLayer) < 0) {
        error = b.path + ": layer \"" + b.layer.name + "\": a tile's \"layer\" names no layer \"" +
                onLayer + "\" of the project";
        return;
      }
      // A new pair creates a null entry, and null marks a group whose name, layer and tag are
      // still to be filled in.
      Json& group = groups[{tag, onLayer}];
      if (group.is_null()) {
        group = Json::object();
        group["name"] = tag.empty() ? onLayer + " tiles" : tag + " tiles";
        group["layer"] = onLayer;
        if (!tag.empty()) group["tag"] = tag;
        group["components"] = Json::array();
      }
      // Offsets count from the layer's object at the top-left corner, so y goes negative
      // downwards. With cells of 1 x 1, a run over columns 2 to 5 of row 3 gets size (4, 1) and
      // offset (4, -3.5).
      float width = float(end - column) * cell.x;
      group["components"].push_back(
          {{"type", "BoxCollider"},
           {"size", {width, cell.y}},
           {"offset", {float(column) * cell.x + width / 2, -(float(row) + 0.5f) * cell.y}}});
      column = end;
    }
  }
  for (auto& [key, group] : groups)
    layerDef["children"].push_back(std::move(group));
}

// Where a tile or image layer draws among the sprites: layers under an object layer draw behind
// the sprites, those above every object layer in front, each in map order; a "sortingOrder"
// property puts it anywhere.
int LayerSortingOrder(const TiledLayer& layer, int index, int lastObjectLayer) {
  // With the last object layer at index 3, layer 1 gets -999 and layer 4 gets 1004. Without object
  // layers lastObjectLayer is -1, so the default is 1000 or more for each layer.
  if (const TiledProperty* p = FindTiledProperty(layer.properties, "sortingOrder");
      p && p->type == TiledPropertyType::Int)
    return int(p->intValue);
  return index < lastObjectLayer ? -1000 + index : 1000 + index;
}

Json ColorJson(double opacity) {
  return Json::array({1.0, 1.0, 1.0, std::clamp(opacity, 0.0, 1.0)});
}

// Builds the object of one tile or image layer.
bool BuildMapLayer(const TiledMap& map, const TiledLayer& layer, int index, int lastObjectLayer,
                   const TiledToWorld& toWorld, std::map<const TiledTileset*, TextureId>& textures,
                   SceneBuilder& builder, BuildContext& ctx, World& world, const std::string& path,
                   std::string& error) {
  Assets& assets = builder.assets();
  RenderSystem* render = RenderSystem::Current();
  Vec2 origin = toWorld.Point(layer.offsetX, layer.offsetY);
  Json def = Json::object();
  def["name"] = layer.name.empty() ? "Layer" + std::to_string(layer.id) : layer.name;
  def["position"] = {origin.x, origin.y};
  def["children"] = Json::array();
  const char* type =
      layer.kind == TiledLayerKind::Tile ? "TileLayerRenderer" : "ImageLayerRenderer";
  Json component = {{"type", type},
                    {"sortingOrder", LayerSortingOrder(layer, index, lastObjectLayer)},
                    {"color", ColorJson(layer.opacity)},
                    {"parallax", {layer.parallaxX, layer.parallaxY}}};
  if (layer.kind == TiledLayerKind::Image) {
    component["repeatX"] = layer.repeatX;
    component["repeatY"] = layer.repeatY;
  }
  def["components"] = Json::array({component});

  TileLayerBuild b{map, layer, toWorld, assets, world, textures, path};
  if (layer.kind == TiledLayerKind::Tile) {
    AddTileColliders(b, def, error);
    if (!error.empty()) return false;
  }
  GameObject* made = builder.BuildObject(def, nullptr, ctx, error);
  if (!made) return false;
  ctx.root = nullptr;
  // Hidden layers still collide (designers hide a collision layer); they just draw nothing.
  if (!layer.visible) {
    if (auto* r = made->Get<LayerRenderer>()) r->setEnabled(false);
  }
  if (!render) return true;  // no drawing (tools, physics-only tests)
  RenderDevice& device = render->device();
  if (layer.kind == TiledLayerKind::Tile) {
    std::vector<TileCell> cells;
    std::vector<TileAnimation> animations;
    Vec2 tileSize;
    if (!MakeTileCells(b, device, cells, animations, tileSize, error)) return false;
    if (auto* r = made->Get<TileLayerRenderer>())
      r->SetTiles(layer.width, layer.height, toWorld.Size(map.tileWidth, map.tileHeight), tileSize,
                  std::move(cells), std::move(animations));
  } else if (!layer.image.empty()) {
    std::string image = BuiltFallback(assets, layer.image);
    std::string why;
    TextureId texture = device.LoadTexture(image, &why);
    if (texture == kNoTexture) {
      error = path + ": image layer \"" + layer.name + "\": cannot load " + image +
              (why.empty() ? "" : ": " + why);
      return false;
    }
    if (auto* r = made->Get<ImageLayerRenderer>())
      r->SetImage(texture, device.TextureSize(texture), toWorld.pixelsPerUnit);
  }
  return true;
}

}  // namespace

bool ReadTiledLevel(const std::string& path, Assets& assets, std::string* error) {
  return LoadTiledMap(path, error,
                      [&assets](const std::string& file) {
                        return ReadAssetText(BuiltFallback(assets, file));
                      })
      .has_value();
}

namespace {

// The maps built last, each with the text of every file it was read from (the map first, then its
// tilesets and templates, in the order the parser asked for them). A level built again (a restart
// after a death, the way back from a bonus stage) skips the parse when every one of those files
// still reads the same; the parse is a function of those texts alone.
struct ParsedMap {
  std::string path;
  std::vector<std::pair<std::string, std::optional<std::string>>> files;  // nothing: unreadable
  TiledMap map;
};
constexpr std::size_t kParsedMapsKept = 2;  // a level and its bonus stage
std::list<ParsedMap>& ParsedMaps() {
  static std::list<ParsedMap> maps;
  return maps;
}

const TiledMap* LoadLevelMap(const std::string& path, Assets& assets, std::string& message) {
  auto read = [&assets](const std::string& file) {
    return ReadAssetText(BuiltFallback(assets, file));
  };
  auto& maps = ParsedMaps();
  for (auto it = maps.begin(); it != maps.end(); ++it) {
    if (it->path != path) continue;
    bool same = true;
    for (const auto& [file, text] : it->files) {
      if (read(file) != text) {
        same = false;
        break;
      }
    }
    if (!same) {
      maps.erase(it);
      break;
    }
    maps.splice(maps.begin(), maps, it);
    return &maps.front().map;
  }
  ParsedMap parsed;
  parsed.path = path;
  auto map = LoadTiledMap(path, &message, [&](const std::string& file) {
    std::optional<std::string> text = read(file);
    parsed.files.emplace_back(file, text);
    return text;
  });
  if (!map) return nullptr;
  parsed.map = std::move(*map);
  maps.push_front(std::move(parsed));
  if (maps.size() > kParsedMapsKept) maps.pop_back();
  return &maps.front().map;
}

}  // namespace

bool BuildTiledLevel(World& world, const std::string& path, SceneBuilder& builder,
                     std::string* error) {
  // The build steps pass one message along; it reaches the caller when asked for.
  std::string scratch;
  std::string& message = error ? *error : scratch;
  message.clear();  // a step fails on any message, so one left from an earlier load must go
  Assets& assets = builder.assets();
  const TiledMap* map = LoadLevelMap(path, assets, message);
  if (!map) return false;
  float ppu = kArtPixelsPerUnit;
  if (const TiledProperty* p = FindTiledProperty(map->properties, "pixelsPerUnit");
      p && (p->type == TiledPropertyType::Float || p->type == TiledPropertyType::Int))
    ppu = float(p->type == TiledPropertyType::Int ? double(p->intValue) : p->floatValue);
  TiledToWorld toWorld(*map, ppu);
  BuildContext ctx(world, assets, path);

  int lastObjectLayer = -1;
  for (size_t i = 0; i < map->layers.size(); ++i)
    if (map->layers[i].kind == TiledLayerKind::Object) lastObjectLayer = int(i);
  std::map<const TiledTileset*, TextureId> textures;
  for (size_t index = 0; index < map->layers.size(); ++index) {
    const TiledLayer& layer = map->layers[index];
    if (layer.kind != TiledLayerKind::Object) {
      if (!BuildMapLayer(*map, layer, int(index), lastObjectLayer, toWorld, textures, builder, ctx,
                         world, path, message))
        return false;
      continue;
    }
    for (const TiledObject& obj : layer.objects) {
      auto where = [&](const std::string& what) {
        message = path + ": layer \"" + layer.name + "\", object " + std::to_string(obj.id) +
                  (obj.name.empty() ? "" : " \"" + obj.name + "\"") + ": " + what;
        return false;
      };
      Json def = Json::object();
      const Json* templ = nullptr;
      if (!obj.type.empty()) {
        std::string err;
        templ = assets.Template(obj.type, &err);
        if (!templ) return where(err);
        def["template"] = obj.type;
      }
      if (!obj.name.empty())
        def["name"] = obj.name;
      else if (obj.type.empty())
        def["name"] = "Object" + std::to_string(obj.id);
      def["id"] = obj.id;
      def["components"] = Json::array();
      bool isPolygon = obj.shape == TiledShape::Polygon;
      Vec2 pos =
          isPolygon || obj.shape == TiledShape::Point ? toWorld.Position(obj) : toWorld.Center(obj);
      def["position"] = {pos.x, pos.y};
      if (obj.rotation != 0 && !isPolygon) def["rotation"] = toWorld.Rotation(obj.rotation);
      if (!obj.visible) def["active"] = false;

      // The shape sizes the collider, unless a property says otherwise.
      if (isPolygon) {
        Json points = Json::array();
        for (Vec2 p : toWorld.LocalPoints(obj))
          points.push_back({p.x, p.y});
        ComponentEntry(def, "PolygonCollider")["points"] = points;
      } else if (obj.shape == TiledShape::Rectangle && obj.width > 0 && obj.height > 0 &&
                 (!templ || HasComponent(assets, templ, "BoxCollider"))) {
        Vec2 size = toWorld.Size(obj.width, obj.height);
        ComponentEntry(def, "BoxCollider")["size"] = {size.x, size.y};
      }

      for (const TiledProperty& prop : obj.properties) {
        const std::string& name = prop.name;
        if (name == "tag" || name == "layer" || name == "active" || name == "name") {
          def[name] = PropertyToJson(prop);
          continue;
        }
        std::string component, field, key = name;
        // "field.3" (or "Component.field.3") sets one item of a list field.
        int listIndex = -1;
        if (size_t dot = key.rfind('.');
            dot != std::string::npos && dot + 1 < key.size() &&
            key.find_first_not_of("0123456789", dot + 1) == std::string::npos) {
          if (key.size() - dot - 1 > 4)
            return where("property \"" + name + "\": list index too large");
          listIndex = std::stoi(key.substr(dot + 1));
          key = key.substr(0, dot);
        }
        if (size_t dot = key.find('.'); dot != std::string::npos) {
          component = key.substr(0, dot);
          field = key.substr(dot + 1);
        } else {
          field = key;
          component = ComponentWithField(assets, templ, field);
          if (component.empty())
            return where("property \"" + name +
                         "\" matches no field of the template's components; name it "
                         "\"Component." +
                         name + "\"");
        }
        const ComponentType* info = ComponentRegistry::Get().Find(component);
        if (!info)
          return where("property \"" + name + "\": unknown component \"" + component + "\"");
        if (!info->FindField(field))
          return where("property \"" + name + "\": " + component + " has no field \"" + field +
                       "\"");
        Json value = PropertyToJson(prop);
        Json& slot = ComponentEntry(def, component)[field];
        if (listIndex < 0) {
          slot = value;
        } else {
          if (!slot.is_array()) slot = Json::array();
          while (static_cast<int>(slot.size()) <= listIndex)
            slot.push_back(nullptr);
          slot[static_cast<size_t>(listIndex)] = value;
        }
      }
      if (!builder.BuildObject(def, nullptr, ctx, message)) {
        message = "layer \"" + layer.name + "\", object " + std::to_string(obj.id) + ": " + message;
        return false;
      }
      ctx.root = nullptr;
    }
  }
  if (!ctx.Finish(message)) return false;
  // The level's cameras show the map and nothing past its edges.
  const Rect mapArea{toWorld.Point(0, map->PixelHeight()), toWorld.Point(map->PixelWidth(), 0)};
  for (GameObject* o : ctx.built)
    if (auto* follow = o->Get<CameraFollow>()) {
      follow->keepViewInArea = true;
      follow->viewArea = mapArea;
    }
  NotifyFieldsLoaded(ctx.built);
  return true;
}

}  // namespace eng
