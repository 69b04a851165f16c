/*
 * Turns JSON values from level data into typed fields, with a FieldCodec specialization for each
 * supported type. FieldTable::Field picks the codec from the member's type, and Read either
 * succeeds or returns false with the reason in `err`. Lists hand each item to the codec of their
 * element type. References finish later, through LoadContext::Defer, so the field they fill must
 * stay at the same address until then.
 */
#pragma once
// How each field type is read from level data.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/World.h"

namespace eng {

const char* JsonTypeName(const Json& v);

template <>
struct FieldCodec<bool> {
  // Nothing is converted: 1 or "true" is refused, and `out` keeps its value.
  static bool Read(const Json& v, bool& out, LoadContext&, std::string& err) {
    if (!v.is_boolean()) {
      err = std::string("expected true or false, got ") + JsonTypeName(v);
      return false;
    }
    out = v.get<bool>();
    return true;
  }
};

template <>
struct FieldCodec<int> {
  static bool Read(const Json& v, int& out, LoadContext&, std::string& err);
};

template <>
struct FieldCodec<float> {
  static bool Read(const Json& v, float& out, LoadContext&, std::string& err);
};

template <>
struct FieldCodec<std::string> {
  static bool Read(const Json& v, std::string& out, LoadContext&, std::string& err) {
    if (!v.is_string()) {
      err = std::string("expected a string, got ") + JsonTypeName(v);
      return false;
    }
    out = v.get<std::string>();
    return true;
  }
};

template <>
struct FieldCodec<Vec2> {
  static bool Read(const Json& v, Vec2& out, LoadContext& ctx, std::string& err);
};

template <>
struct FieldCodec<Color> {
  static bool Read(const Json& v, Color& out, LoadContext& ctx, std::string& err);
};

template <>
struct FieldCodec<LayerMask> {
  static bool Read(const Json& v, LayerMask& out, LoadContext& ctx, std::string& err);
};

template <>
struct FieldCodec<TemplateRef> {
  static bool Read(const Json& v, TemplateRef& out, LoadContext& ctx, std::string& err);
};

// A reference to an object, or to a component of that object, resolved once every object exists.
template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(const Json& v, Ref<T>& out, LoadContext& ctx, std::string&) {
    // Null is a valid, empty reference and needs no deferred step.
    if (v.is_null()) {
      out = {};
      return true;
    }
    Ref<T>* target = &out;
    // The JSON value is copied into the callback, but `ctx` and the target field are held by
    // address and must outlive it.
    ctx.Defer(
        [target, v, &ctx](std::string& err) {
          GameObject* o = ctx.ResolveObject(v, err);
          if (!o) return false;
          // An object is its own target; any other T is looked up among the object's components.
          if constexpr (std::is_same_v<T, GameObject>) {
            *target = MakeRef(o);
          } else {
            T* c = o->Get<T>();
            if (!c) {
              err = "object \"" + o->name() + "\" has no component of the referenced kind";
              return false;
            }
            *target = MakeRef(c);
          }
          return true;
        },
        "");
    // True here means only that the look-up is queued; a bad reference fails when the callback
    // runs.
    return true;
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Read(const Json& v, std::vector<T>& out, LoadContext& ctx, std::string& err) {
    if (!v.is_array()) {
      err = std::string("expected a list, got ") + JsonTypeName(v);
      return false;
    }
    // Sized first: deferred references keep pointers into the list.
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      if (!FieldCodec<T>::Read(v[i], out[i], ctx, err)) {
        // Nested lists build up a trail such as "item 2: item 0: ...". Items before the bad one
        // stay filled in.
        err = "item " + std::to_string(i) + ": " + err;
        return false;
      }
    }
    return true;
  }
};

// Wraps a one-argument method so that it can be called with scene data. A missing argument or one
// of the wrong JSON type is not an error: the method still runs, with a value-initialized argument
// such as 0, false or an empty string.
template <class C>
template <class A>
void FieldTable<C>::Handler(std::string name, void (C::*fn)(A)) {
  using Arg = std::decay_t<A>;
  handlers.push_back({std::move(name), [fn](Component& c, const Json* arg) {
                        Arg value{};
                        if (arg) {
                          // bool comes first because it also counts as arithmetic, and would
                          // otherwise accept numbers.
                          if constexpr (std::is_same_v<Arg, bool>) {
                            if (arg->is_boolean()) value = arg->get<bool>();
                          } else if constexpr (std::is_arithmetic_v<Arg>) {
                            if (arg->is_number()) value = arg->get<Arg>();
                          } else if constexpr (std::is_same_v<Arg, std::string>) {
                            if (arg->is_string()) value = arg->get<std::string>();
                          }
                        }
                        (static_cast<C&>(c).*fn)(value);
                      }});
}

}  // namespace eng
