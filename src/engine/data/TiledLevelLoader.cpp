#include "engine/data/TiledLevelLoader.h"

#include "engine/data/TiledMap.h"

namespace eng {
namespace {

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
      return p.intValue == 0 ? Json() : Json(p.intValue);
    case TiledPropertyType::Color: {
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
  if (!def || depth > 16) return {};
  if (auto c = def->find("components"); c != def->end() && c->is_array())
    for (auto& entry : *c) {
      std::string type = entry.value("type", std::string());
      const ComponentType* info = ComponentRegistry::Get().Find(type);
      if (info && info->FindField(field)) return type;
    }
  if (auto t = def->find("template"); t != def->end() && t->is_string()) {
    std::string err;
    return ComponentWithField(assets, assets.Template(t->get<std::string>(), err), field,
                              depth + 1);
  }
  return {};
}

bool HasComponent(Assets& assets, const Json* def, const std::string& type, int depth = 0) {
  if (!def || depth > 16) return false;
  if (auto c = def->find("components"); c != def->end() && c->is_array())
    for (auto& entry : *c)
      if (entry.value("type", std::string()) == type) return true;
  if (auto t = def->find("template"); t != def->end() && t->is_string()) {
    std::string err;
    return HasComponent(assets, assets.Template(t->get<std::string>(), err), type, depth + 1);
  }
  return false;
}

Json& ComponentEntry(Json& def, const std::string& type) {
  for (auto& entry : def["components"])
    if (entry["type"] == type) return entry;
  def["components"].push_back({{"type", type}});
  return def["components"].back();
}

}  // namespace

bool BuildTiledLevel(World& world, const std::string& path, SceneBuilder& builder,
                     std::string& error) {
  auto map = LoadTiledMap(path, &error);
  if (!map) return false;
  float ppu = 80;
  if (const TiledProperty* p = FindTiledProperty(map->properties, "pixelsPerUnit");
      p && (p->type == TiledPropertyType::Float || p->type == TiledPropertyType::Int))
    ppu = float(p->type == TiledPropertyType::Int ? double(p->intValue) : p->floatValue);
  TiledToWorld toWorld(*map, ppu);
  Assets& assets = builder.assets();
  BuildContext ctx(world, assets, path);

  for (const TiledLayer& layer : map->layers) {
    if (layer.kind != TiledLayerKind::Object) continue;
    for (const TiledObject& obj : layer.objects) {
      auto where = [&](const std::string& what) {
        error = path + ": layer \"" + layer.name + "\", object " + std::to_string(obj.id) +
                (obj.name.empty() ? "" : " \"" + obj.name + "\"") + ": " + what;
        return false;
      };
      Json def = Json::object();
      const Json* templ = nullptr;
      if (!obj.type.empty()) {
        std::string err;
        templ = assets.Template(obj.type, err);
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
        int index = -1;
        if (size_t dot = key.rfind('.');
            dot != std::string::npos && dot + 1 < key.size() &&
            key.find_first_not_of("0123456789", dot + 1) == std::string::npos) {
          if (key.size() - dot - 1 > 4)
            return where("property \"" + name + "\": list index too large");
          index = std::stoi(key.substr(dot + 1));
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
        if (index < 0) {
          slot = value;
        } else {
          if (!slot.is_array()) slot = Json::array();
          while (static_cast<int>(slot.size()) <= index)
            slot.push_back(nullptr);
          slot[static_cast<size_t>(index)] = value;
        }
      }
      if (!builder.BuildObject(def, nullptr, ctx, error)) {
        error = "layer \"" + layer.name + "\", object " + std::to_string(obj.id) + ": " + error;
        return false;
      }
      ctx.root = nullptr;
    }
  }
  if (!ctx.Finish(error)) return false;
  NotifyFieldsLoaded(ctx.built);
  return true;
}

}  // namespace eng
