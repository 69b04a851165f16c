/*
 * Implements the codecs for numbers, vectors, colours, layer masks and templates, and the registry
 * that finds component types by name. Vectors and colour lists read their parts through the float
 * codec and so share its limits, while layers and templates are checked against the world and
 * assets behind LoadContext. A failed read reports its reason in `err`, but may leave a compound
 * value partly written.
 */
#include <cmath>
#include <limits>

#include "engine/core/FieldCodecs.h"
#include "engine/platform/Log.h"

namespace eng {

// The phrases are worded to follow "got " in the codecs' error messages.
const char* JsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "nothing";
    case Json::value_t::boolean:
      return "a true/false value";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::number_float:
      return "a number with a fraction";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "a whole number";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

bool FieldCodec<int>::Read(const Json& v, int& out, LoadContext&, std::string& err) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    // Read as 64 bits so the range can be tested before narrowing: 3000000000 is refused, not
    // wrapped.
    auto n = v.get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      err = "whole number out of range";
      return false;
    }
    out = static_cast<int>(n);
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Accepts 3.0 as 3 and refuses 3.5. The bound keeps the cast within int's range, and NaN and
    // infinity fail the test too.
    if (d == std::floor(d) && std::fabs(d) < 2e9) {
      out = static_cast<int>(d);
      return true;
    }
  }
  err = std::string("expected a whole number, got ") + JsonTypeName(v);
  return false;
}

bool FieldCodec<float>::Read(const Json& v, float& out, LoadContext&, std::string& err) {
  if (!v.is_number()) {
    err = std::string("expected a number, got ") + JsonTypeName(v);
    return false;
  }
  double d = v.get<double>();
  // The limit lies just under the largest float, so a large double cannot turn into infinity in
  // the cast below.
  if (!std::isfinite(d) || std::fabs(d) > 3e38) {
    err = "number is not finite";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool FieldCodec<Vec2>::Read(const Json& v, Vec2& out, LoadContext& ctx, std::string& err) {
  // Takes [1, 2] or {"x": 1, "y": 2}. If y is bad, x has already been stored.
  if (v.is_array() && v.size() == 2)
    return FieldCodec<float>::Read(v[0], out.x, ctx, err) &&
           FieldCodec<float>::Read(v[1], out.y, ctx, err);
  if (v.is_object() && v.contains("x") && v.contains("y"))
    return FieldCodec<float>::Read(v["x"], out.x, ctx, err) &&
           FieldCodec<float>::Read(v["y"], out.y, ctx, err);
  err = "expected a vector [x, y]";
  return false;
}

namespace {
// Returns -1 for a character that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool FieldCodec<Color>::Read(const Json& v, Color& out, LoadContext& ctx, std::string& err) {
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    float* parts[4] = {&out.r, &out.g, &out.b, &out.a};
    // A list of three gives no alpha, so it starts out opaque.
    out.a = 1;
    for (size_t i = 0; i < v.size(); ++i)
      if (!FieldCodec<float>::Read(v[i], *parts[i], ctx, err)) return false;
    return true;
  }
  // "#RRGGBB" or Tiled's "#AARRGGBB".
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() == 6 || s.size() == 8) {
      // Slots are in the order alpha, red, green, blue. Six digits start at slot 1 and leave alpha
      // at 255: "#FF8000" fills {255, 255, 128, 0}, which is red 1, green about 0.5, blue 0, alpha
      // 1.
      int bytes[4] = {255, 0, 0, 0};
      size_t off = s.size() == 8 ? 0 : 1;
      bool ok = true;
      for (size_t i = 0; i < s.size() / 2; ++i) {
        int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) ok = false;
        bytes[i + off] = hi * 16 + lo;
      }
      if (ok) {
        out = {bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f, bytes[0] / 255.0f};
        return true;
      }
    }
  }
  err = "expected a colour [r, g, b, a] or \"#RRGGBB\"";
  return false;
}

bool FieldCodec<LayerMask>::Read(const Json& v, LayerMask& out, LoadContext& ctx,
                                 std::string& err) {
  // A number is taken as the raw bits, so -1 selects all 32 layers.
  if (v.is_number_unsigned() || v.is_number_integer()) {
    out.value = static_cast<std::uint32_t>(v.get<long long>());
    return true;
  }
  std::vector<std::string> names;
  if (v.is_string()) {
    // "Ground,Player" as Tiled's string properties write it.
    std::string s = v.get<std::string>();
    size_t start = 0;
    // The test includes the end of the string, so a trailing comma just yields an empty part,
    // which is dropped below.
    while (start <= s.size()) {
      size_t comma = s.find(',', start);
      std::string part =
          s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      while (!part.empty() && part.front() == ' ')
        part.erase(0, 1);
      while (!part.empty() && part.back() == ' ')
        part.pop_back();
      if (!part.empty()) names.push_back(part);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else if (v.is_array()) {
    for (auto& n : v) {
      if (!n.is_string()) {
        err = "layer mask lists layer names";
        return false;
      }
      names.push_back(n.get<std::string>());
    }
  } else {
    err = "expected a list of layer names";
    return false;
  }
  // The names replace any default mask; an empty list therefore selects no layer.
  out.value = 0;
  for (auto& n : names) {
    if (n == "Nothing") continue;
    int l = ctx.world().NameToLayer(n);
    if (l < 0) {
      err = "unknown layer \"" + n + "\"";
      return false;
    }
    // Layers 2 and 5 give 4 | 32 = 36.
    out.value |= 1u << l;
  }
  return true;
}

bool FieldCodec<TemplateRef>::Read(const Json& v, TemplateRef& out, LoadContext& ctx,
                                   std::string& err) {
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
    out = {};
    return true;
  }
  if (!v.is_string()) {
    err = "expected a template name";
    return false;
  }
  std::string name = v.get<std::string>();
  // Only checks that the template exists, so a wrong name fails during loading; the reference
  // itself keeps just the name.
  if (!ctx.FindAsset("template", name, err)) return false;
  out.name = name;
  return true;
}

// The result points into `fields`, so it lasts only while that vector is unchanged. Null means no
// such field.
const FieldInfo* ComponentType::FindField(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const HandlerInfo* ComponentType::FindHandler(const std::string& n) const {
  for (auto& h : handlers)
    if (h.name == n) return &h;
  return nullptr;
}

ComponentRegistry& ComponentRegistry::Get() {
  // Built on the first call, so types can be registered even during static initialization.
  static ComponentRegistry registry;
  return registry;
}

bool ComponentRegistry::Add(ComponentType type) {
  if (Find(type.name)) {
    LogError("The component type \"" + type.name +
             "\" is registered twice; the first registration stays");
    return false;
  }
  // Growing the vector can move its items, so pointers from an earlier Find must not be kept
  // across an Add.
  types_.push_back(std::move(type));
  return true;
}

const ComponentType* ComponentRegistry::Find(const std::string& name) const {
  for (auto& t : types_)
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace eng
