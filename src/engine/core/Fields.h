#pragma once
// Level data: each component class declares its public fields once, in a field table, so the
// loaders set them by name from a scene, a template or a Tiled object's properties and reject an
// unknown field or a wrong type with a message naming the file, the object and the field.
//
//   static void Fields(eng::FieldTable<PlayerController>& t) {
//     t.Field("moveSpeed", &PlayerController::moveSpeed);
//     t.Handler("Jump", &PlayerController::Jump);
//   }
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

using Json = nlohmann::json;
class World;

// What a field reader may need while a scene or template is being built.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual World& world() = 0;
  // The object a reference value names (a path in scene files, an object id in Tiled maps), or
  // null with `error` set.
  virtual GameObject* ResolveObject(const Json& value, std::string& error) = 0;
  // Runs after every object of the scene or template exists, for references.
  virtual void Defer(std::function<bool(std::string& error)> fn, std::string fieldName) = 0;
  // Asset look-ups; null with `error` when missing.
  virtual const void* FindAsset(const std::string& kind, const std::string& name,
                                std::string& error) = 0;
};

// A layer mask as level data writes it: a list of layer names, or a number.
struct LayerMask {
  std::uint32_t value = 0;
};

template <class T, class Enable = void>
struct FieldCodec;  // static bool Read(const Json&, T&, LoadContext&, std::string& error)

struct FieldInfo {
  std::string name;
  std::function<bool(Component&, const Json&, LoadContext&, std::string&)> read;
};

struct HandlerInfo {
  std::string name;
  // Called with the argument from the scene data (null when none).
  std::function<void(Component&, const Json*)> call;
};

template <class C>
class FieldTable {
 public:
  // `B` is C or one of its bases, so a class lists inherited fields too.
  template <class T, class B>
  requires std::is_base_of_v<B, C>
  void Field(std::string name, T B::*member) {
    fields.push_back({std::move(name),
                      [member](Component& c, const Json& v, LoadContext& ctx, std::string& err) {
                        return FieldCodec<T>::Read(v, static_cast<C&>(c).*member, ctx, err);
                      }});
  }
  // A field of a member struct: `outer` on C (or a base), `inner` within it.
  template <class T, class S, class B>
  requires std::is_base_of_v<B, C>
  void Field(std::string name, S B::*outer, T S::*inner) {
    fields.push_back({std::move(name), [outer, inner](Component& c, const Json& v, LoadContext& ctx,
                                                      std::string& err) {
                        return FieldCodec<T>::Read(v, (static_cast<C&>(c).*outer).*inner, ctx, err);
                      }});
  }
  void Handler(std::string name, void (C::*fn)()) {
    handlers.push_back(
        {std::move(name), [fn](Component& c, const Json*) { (static_cast<C&>(c).*fn)(); }});
  }
  template <class A>
  void Handler(std::string name, void (C::*fn)(A));

  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
};

struct ComponentType {
  std::string name;
  std::function<std::shared_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  const FieldInfo* FindField(const std::string& n) const;
  const HandlerInfo* FindHandler(const std::string& n) const;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Get();

  // A name is registered once: a second registration of it is refused with an error line and
  // false, and the first stays (a silent replacement would change what every scene builds).
  template <class C>
  bool Register(std::string name) {
    FieldTable<C> table;
    C::Fields(table);
    return Add(ComponentType{std::move(name), [] { return Component::Make<C>(); },
                             std::move(table.fields), std::move(table.handlers)});
  }
  bool Add(ComponentType type);
  const ComponentType* Find(const std::string& name) const;
  // The registered type of a live component, for handler look-ups.
  const ComponentType* TypeOf(const Component& c) const { return Find(c.typeName()); }

 private:
  std::vector<ComponentType> types_;
};

}  // namespace eng
