/*
 * Turns JSON level data into live game objects. A build first makes each object and reads its
 * fields, then runs the reference reads that were put off until the objects they name exist, and
 * last tells the components that their fields are loaded. Making an object is recursive: its
 * template chain is built first, the definition's own keys are laid over the result, and its
 * children go through the same path. One BuildContext carries the state of a build (ids, objects
 * made, current root, place for messages), while the builder keeps the nesting counts. Faults
 * travel up as a failed result and a message that outer steps extend.
 */
#include "engine/data/SceneBuilder.h"

#include <filesystem>

#include "engine/core/FieldCodecs.h"
#include "engine/platform/Files.h"

namespace eng {
namespace {

// Walks up the parents and puts each name in front, so Score under Canvas gives "Canvas/Score".
std::string ObjectPath(const GameObject* o) {
  std::string path = o->name();
  for (const GameObject* p = o->parent(); p; p = p->parent())
    path = p->name() + "/" + path;
  return path;
}

// Splits off the first name and leaves the rest to FindChild: "Canvas/Score" looks for a root
// "Canvas", then for "Score" in it. Root names may repeat: a root without the rest of the path is
// passed over and the next one of that name is tried.
GameObject* FindPathFrom(const std::vector<GameObject*>& roots, const std::string& path) {
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (auto* r : roots) {
    if (r->name() != first || r->destroyed()) continue;
    if (slash == std::string::npos) return r;
    if (auto* found = r->FindChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace

// Takes a number as an id registered in this build and a string as a path. A path is tried from
// the current root, then from the parentless objects of this build, then from those of the whole
// world, and the first match wins.
GameObject* BuildContext::ResolveObject(const Json& value, std::string& error) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    auto it = objectsById.find(value.get<long long>());
    if (it == objectsById.end()) {
      error = "no object with id " + std::to_string(value.get<long long>());
      return nullptr;
    }
    return it->second;
  }
  if (!value.is_string()) {
    error = "an object reference is a path of names or an object id";
    return nullptr;
  }
  std::string path = value.get<std::string>();
  if (path == "." && root) return root;
  // Inside a template, paths start at the template's root object.
  if (root) {
    if (auto* found = root->FindChild(path)) return found;
  }
  // This build's objects come before the world's, so a scene finds its own "Player" even when the
  // world already holds another object of that name.
  std::vector<GameObject*> roots;
  for (auto* o : built)
    if (!o->parent()) roots.push_back(o);
  if (auto* found = FindPathFrom(roots, path)) return found;
  roots.clear();
  for (auto& o : world_.objects())
    if (!o->parent()) roots.push_back(o.get());
  if (auto* found = FindPathFrom(roots, path)) return found;
  error = "no object at \"" + path + "\"";
  return nullptr;
}

// Stores the read with the place and root of this moment, because both will have moved on to other
// objects by the time Finish runs it.
void BuildContext::Defer(std::function<bool(std::string& error)> fn, std::string) {
  // A reference inside a template is read from that template's root, even when it is resolved
  // after the rest of the scene is built.
  deferred_.push_back({std::move(fn), where, root});
}

// Runs the reads in the order they were deferred, each under the root it was stored with. The
// context's own root is put back before the result is checked, so a failed read does not leave a
// foreign root behind.
bool BuildContext::Finish(std::string& error) {
  GameObject* savedRoot = root;
  for (auto& d : deferred_) {
    std::string err;
    root = d.root;
    bool ok = d.fn(err);
    root = savedRoot;
    if (!ok) {
      error = file_ + ": " + d.where + ": " + err;
      return false;
    }
  }
  deferred_.clear();
  return true;
}

// Goes by index and asks for the size again on each pass, so a component that OnFieldsLoaded
// appends to the same object gets its call too.
void NotifyFieldsLoaded(const std::vector<GameObject*>& objects) {
  for (auto* o : objects)
    for (size_t i = 0; i < o->components().size(); ++i)
      o->components()[i]->OnFieldsLoaded();
}

bool SceneBuilder::SceneExists(const std::string& name) const {
  return assets_.ScenePath(name) != nullptr;
}

// Picks the builder by file extension: ".tmj" goes to the installed map loader, anything else is
// read as JSON. A null `error` is allowed and drops the message.
bool SceneBuilder::BuildScene(World& world, const std::string& name, std::string* error) {
  auto fail = [error](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  const std::string* path = assets_.ScenePath(name);
  if (!path) return fail("there is no scene named \"" + name + "\"");
  if (std::filesystem::path(*path).extension() == ".tmj") {
    if (!mapLoader_) return fail(*path + ": Tiled maps are not supported by this build");
    return mapLoader_(world, *path, *this, error);
  }
  auto text = ReadAssetText(*path);
  if (!text) return fail("cannot read " + *path);
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line must
  // check before the document is used.
  Json doc = Json::parse(*text, nullptr, false);
  if (doc.is_discarded()) return fail(*path + ": not valid JSON");
  return BuildJsonScene(world, doc, *path, error);
}

bool SceneBuilder::BuildJsonScene(World& world, const Json& doc, const std::string& file,
                                  std::string* error) {
  // The build steps pass one message along; it reaches the caller when asked for.
  std::string scratch;
  std::string& message = error ? *error : scratch;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    message = file + ": a scene is an object with an \"objects\" list";
    return false;
  }
  BuildContext ctx(world, assets_, file);
  for (auto& def : doc["objects"]) {
    if (!BuildObject(def, nullptr, ctx, message)) return false;
    ctx.root = nullptr;  // scene paths start at the scene's roots
  }
  // The order matters: OnFieldsLoaded may look at references, and those are set only once Finish
  // has run.
  if (!ctx.Finish(message)) return false;
  NotifyFieldsLoaded(ctx.built);
  return true;
}

GameObject* SceneBuilder::BuildTemplate(World& world, const std::string& templateName,
                                        std::string* error) {
  std::string scratch;
  std::string& message = error ? *error : scratch;
  const Json* def = assets_.Template(templateName, &message);
  if (!def) return nullptr;
  BuildContext ctx(world, assets_, "template " + templateName);
  GameObject* o = BuildObject(*def, nullptr, ctx, message);
  if (!o) return nullptr;
  // BuildObject may have left the name of a base template here. If "Boss" is based on "Enemy", the
  // object says "Enemy" until this line makes it "Boss".
  o->setSourceTemplate(templateName);
  if (!ctx.Finish(message)) {
    world.Destroy(o);
    return nullptr;
  }
  NotifyFieldsLoaded(ctx.built);
  return o;
}

// Only the innermost definition of a template chain creates an object and adds it to `built`; the
// outer ones lay their keys over that same object. So each object is listed once, and parents
// stand before their children.
GameObject* SceneBuilder::BuildObject(const Json& def, GameObject* parent, BuildContext& ctx,
                                      std::string& error) {
  if (!def.is_object()) {
    error = ctx.file() + ": an object definition must be a JSON object";
    return nullptr;
  }
  GameObject* o = nullptr;
  if (auto t = def.find("template"); t != def.end()) {
    if (!t->is_string()) {
      error = ctx.file() + ": \"template\" must name a template";
      return nullptr;
    }
    std::string name = t->get<std::string>();
    std::string err;
    const Json* base = assets_.Template(name, &err);
    if (!base) {
      error = ctx.file() + ": object \"" + def.value("name", std::string("?")) + "\": " + err;
      return nullptr;
    }
    // Counts the templates open at once, also those reached through children. The 17th is taken
    // for a cycle. The count is lowered on the way out of a failure too, since it belongs to the
    // builder and outlives this build.
    if (++templateDepth_ > 16) {
      --templateDepth_;
      error = ctx.file() + ": template \"" + name + "\" includes itself";
      return nullptr;
    }
    // The template's own references start at its root.
    GameObject* savedRoot = ctx.root;
    o = BuildObject(*base, parent, ctx, error);
    ctx.root = savedRoot;
    --templateDepth_;
    if (!o) return nullptr;
    o->setSourceTemplate(name);
  } else {
    o = ctx.world().CreateObject(def.value("name", std::string("GameObject")), parent);
    ctx.built.push_back(o);
  }
  // Set before the keys are applied, so that references read from this object's components and
  // children are deferred with it as their root. Objects with a parent leave the root alone.
  if (!parent && !ctx.root) ctx.root = o;
  if (!ApplyObjectKeys(*o, def, ctx, error)) return nullptr;
  return o;
}

// Applies a definition over whatever the object already has. Keys that are absent keep the
// template's values, and children are added to the template's children, not matched with them.
bool SceneBuilder::ApplyObjectKeys(GameObject& o, const Json& def, BuildContext& ctx,
                                   std::string& error) {
  auto fail = [&](const std::string& what) {
    error = ctx.file() + ": object \"" + ObjectPath(&o) + "\": " + what;
    return false;
  };
  std::string err;
  for (auto& [key, value] : def.items()) {
    // Components and children wait until after the loop, so the name, layer and transform are in
    // place first, whatever order the keys come in.
    if (key == "template" || key == "components" || key == "children") continue;
    if (key == "name") {
      if (!value.is_string()) return fail("name must be a string");
      o.setName(value.get<std::string>());
    } else if (key == "tag") {
      if (!value.is_string()) return fail("tag must be a string");
      o.setTag(value.get<std::string>());
    } else if (key == "layer") {
      if (!value.is_string()) return fail("layer must be a layer name");
      int layer = ctx.world().NameToLayer(value.get<std::string>());
      if (layer < 0) return fail("unknown layer \"" + value.get<std::string>() + "\"");
      o.setLayer(layer);
    } else if (key == "active") {
      if (!value.is_boolean()) return fail("active must be true or false");
      o.SetActive(value.get<bool>());
    } else if (key == "position") {
      Vec2 p;
      if (!FieldCodec<Vec2>::Read(value, p, ctx, err)) return fail("position: " + err);
      o.setLocalPosition(p);
    } else if (key == "scale") {
      Vec2 s;
      if (!FieldCodec<Vec2>::Read(value, s, ctx, err)) return fail("scale: " + err);
      o.setLocalScale(s);
    } else if (key == "rotation") {
      float r;
      if (!FieldCodec<float>::Read(value, r, ctx, err)) return fail("rotation: " + err);
      o.setRotation(r);
    } else if (key == "persistent") {
      // Only true has an effect; false does not undo a template's true.
      if (value.is_boolean() && value.get<bool>()) ctx.world().DontDestroyOnLoad(&o);
    } else if (key == "id") {
      // The Tiled loader writes each map object's id under this key, which is how a numeric
      // reference finds its target in ResolveObject.
      if (value.is_number_integer()) ctx.objectsById[value.get<long long>()] = &o;
    } else {
      // A misspelt key stops the build, so a new object key needs its own branch above.
      return fail("unknown key \"" + key + "\"");
    }
  }
  if (auto c = def.find("components"); c != def.end())
    if (!ApplyComponents(o, *c, ctx, error)) return false;
  if (auto ch = def.find("children"); ch != def.end()) {
    if (!ch->is_array()) return fail("children must be a list");
    if (childDepth_ >= kMaxChildDepth)
      return fail("children are nested more than " + std::to_string(kMaxChildDepth) +
                  " levels deep");
    // A failing child breaks out of the loop instead of returning, so that the count comes down
    // again before the failure is passed on.
    ++childDepth_;
    bool built = true;
    for (auto& childDef : *ch)
      if (!(built = BuildObject(childDef, &o, ctx, error) != nullptr)) break;
    --childDepth_;
    if (!built) return false;
  }
  return true;
}

bool SceneBuilder::ApplyComponents(GameObject& o, const Json& list, BuildContext& ctx,
                                   std::string& error) {
  auto fail = [&](const std::string& what) {
    error = ctx.file() + ": object \"" + ObjectPath(&o) + "\": " + what;
    return false;
  };
  if (!list.is_array()) return fail("components must be a list");
  std::map<std::string, int> seen;  // the n-th entry of a type overrides the n-th component
  for (auto& entry : list) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
      return fail("each component needs a \"type\"");
    std::string type = entry["type"].get<std::string>();
    const ComponentType* info = ComponentRegistry::Get().Find(type);
    if (!info) return fail("unknown component \"" + type + "\"");
    // With one BoxCollider from the template and two BoxCollider entries here, the first gets
    // index 0 and changes the existing one; the second gets index 1, finds no match and makes a
    // new component.
    int index = seen[type]++;
    Component* target = nullptr;
    int n = 0;
    for (auto& c : o.components())
      if (c->typeName() == type && n++ == index) {
        target = c.get();
        break;
      }
    ctx.where = "object \"" + ObjectPath(&o) + "\"";
    if (target) {
      if (!ApplyFields(*target, entry, ctx, error)) {
        error = ctx.file() + ": object \"" + ObjectPath(&o) + "\": " + error;
        return false;
      }
      continue;
    }
    // The type name must be set before ApplyFields, which uses it to look up the type's fields.
    std::shared_ptr<Component> made = info->create();
    // Fields are set before the component joins its object, so it starts from its level data.
    made->typeName_ = type;
    if (!ApplyFields(*made, entry, ctx, error)) {
      error = ctx.file() + ": object \"" + ObjectPath(&o) + "\": " + error;
      return false;
    }
    o.AttachComponent(std::move(made), type);
  }
  return true;
}

// Messages from here name only the component and field; ApplyComponents puts the file and object
// in front.
bool SceneBuilder::ApplyFields(Component& component, const Json& values, BuildContext& ctx,
                               std::string& error) {
  const ComponentType* info = ComponentRegistry::Get().Find(component.typeName());
  if (!info) {
    error = "unknown component \"" + component.typeName() + "\"";
    return false;
  }
  std::string savedWhere = ctx.where;
  for (auto& [key, value] : values.items()) {
    if (key == "type") continue;
    if (key == "enabled") {
      // A component that starts switched off (a music source its manager turns on later).
      if (!value.is_boolean()) {
        error = info->name + ".enabled must be true or false";
        return false;
      }
      // An override meets a component already on its object and goes through the setter. A new one
      // has no object yet, so just its flag is written.
      if (component.attached())
        component.setEnabled(value.get<bool>());
      else
        component.enabled_ = value.get<bool>();
      continue;
    }
    const FieldInfo* field = info->FindField(key);
    if (!field) {
      error = info->name + " has no field \"" + key + "\"";
      return false;
    }
    // Built from the saved place, not the current one, so that places do not pile up from field to
    // field. A read that defers itself takes a copy of this text for Finish to report.
    ctx.where = savedWhere + ", " + info->name + "." + key;
    std::string err;
    if (!field->read(component, value, ctx, err)) {
      error = info->name + "." + key + ": " + err;
      ctx.where = savedWhere;
      return false;
    }
  }
  ctx.where = savedWhere;
  return true;
}

}  // namespace eng
