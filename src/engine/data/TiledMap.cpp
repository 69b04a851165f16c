/*
 * Turns the JSON text of a Tiled map into a TiledMap, and converts its pixel geometry to world
 * units. LoadTiledMap reads the file and hands the text to ParseTiledMapText, which runs one
 * Parser per load. The parser reads the header, then the tilesets, then the layers with their
 * groups flattened, pulling in external tilesets and templates on the way, and checks object
 * references and tile ids last. A broken rule throws LoadFailure, which ParseTiledMapText turns
 * into the error text, so a caller gets a whole map or none. The lookups at the end rely on the
 * sort order the parser sets up.
 */
#include "engine/data/TiledMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/platform/Files.h"

namespace eng {
namespace {

using json = nlohmann::json;

// Thrown inside the parser only and caught at the public entry points: the first broken field
// ends the load with one message, without every helper having to pass failure back up.
struct LoadFailure {
  // The finished text for the user, file name first. The struct has no std::exception base, so
  // ParseTiledMapText needs a separate handler for it.
  std::string message;
};

// Groups and class properties nest; a bound keeps a hostile file from exhausting the stack.
constexpr int kMaxNesting = 32;

// A raw tile id carries its flips in the top four bits and the id in the lower 28. For example
// 0x80000005 is tile 5 flipped horizontally.
constexpr std::uint32_t kFlipHorizontal = 0x80000000u;
constexpr std::uint32_t kFlipVertical = 0x40000000u;
constexpr std::uint32_t kFlipDiagonal = 0x20000000u;
constexpr std::uint32_t kRotateHexagonal = 0x10000000u;
// Also the largest tile id there can be, which is why it bounds "firstgid" and the range checks on
// tilesets.
constexpr std::uint32_t kGidMask = 0x0FFFFFFFu;

// Compared as text, not as numbers: read as a number, "1.10" would be the same as 1.1.
constexpr std::array<std::string_view, 6> kKnownVersions = {"1.6", "1.7",  "1.8",
                                                            "1.9", "1.10", "1.11"};

// The file being read and the place in it, e.g. `layer "Enemies", object 12 "Snail"`.
struct Where {
  // The file that holds the faulty text, which is the tileset or template rather than the map once
  // the parser has moved into one.
  std::string file;
  std::string place;

  // Returns a longer copy and leaves this one alone, so a loop can derive a place for each child
  // from the same parent.
  Where In(const std::string& sub) const {
    return {file, place.empty() ? sub : place + ", " + sub};
  }
};

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}
std::string FieldLabel(std::string_view key) {
  return "field " + Quoted(key);
}

// Builds "file: place: label problem", leaving out the place or label when empty, as in `a.tmj:
// layer "Ground": field "width" is missing`. It never returns, so callers may use the checked
// value straight after the test.
[[noreturn]] void Fail(const Where& where, const std::string& label, const std::string& problem) {
  std::string message = where.file;
  if (!where.place.empty()) message += ": " + where.place;
  message += ": ";
  if (!label.empty()) message += label + " ";
  message += problem;
  throw LoadFailure{message};
}

// Names the JSON type in words for a map author. The result points at string literals, so it needs
// no owner.
const char* Describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "true/false";
    case json::value_t::string:
      return "text";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "a whole number";
    case json::value_t::number_float:
      return "a number with a fraction";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

// `expected` has to read well after "should be", so callers pass it with its article where it
// needs one: "a list", "text".
[[noreturn]] void WrongType(const Where& where, const std::string& label, const char* expected,
                            const json& found) {
  Fail(where, label, std::string("should be ") + expected + ", not " + Describe(found));
}

// Null means the key is absent. A key whose value is JSON null is present and comes back as a
// pointer, so it fails the type checks instead of taking the default. The pointer is into the
// parsed tree and lasts only as long as that tree.
const json* Member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The reference is into `object`, so the parsed root has to stay alive while it is used.
const json& Required(const Where& where, const json& object, const char* key) {
  const json* v = Member(object, key);
  if (!v) Fail(where, FieldLabel(key), "is missing");
  return *v;
}

// Accepts whole and fractional numbers alike. 1e39 fits a double but not a float, so it is refused
// here and not at some later cast.
double AsNumber(const Where& where, const std::string& label, const json& v) {
  if (!v.is_number()) WrongType(where, label, "a number", v);
  double d = v.get<double>();
  // Game fields are floats; a value beyond their range would become infinity there.
  if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
    Fail(where, label, "is " + v.dump() + ", too large for a number of the game");
  return d;
}

// Returns a whole number between lo and hi, both included. Callers narrow the result to int or
// uint32 without a further test, so the bounds they pass must fit the narrower type.
std::int64_t AsInteger(const Where& where, const std::string& label, const json& v, std::int64_t lo,
                       std::int64_t hi) {
  std::int64_t n = 0;
  // Must come before is_number_integer, which is true for unsigned values too. Above the int64
  // maximum the conversion would come out negative, so that is refused first.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      Fail(where, label, "is out of range");
    n = std::int64_t(u);
  } else if (v.is_number_integer()) {
    n = v.get<std::int64_t>();
  } else if (v.is_number_float()) {
    // Some tools write whole numbers as 3.0; a fraction is a mistake worth reporting.
    double d = v.get<double>();
    // Below 9e15 a double still holds each whole number exactly, so the cast loses nothing: 3.0
    // gives 3, while 3.5 is reported as the wrong type.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15)
      WrongType(where, label, "a whole number", v);
    n = std::int64_t(d);
  } else {
    WrongType(where, label, "a whole number", v);
  }
  // The one range test for the three number forms above, so 3 and 3.0 meet the same limits.
  if (n < lo || n > hi)
    Fail(where, label,
         "is " + std::to_string(n) + ", outside " + std::to_string(lo) + " to " +
             std::to_string(hi));
  return n;
}

// Kept as 64 bits so that it can be passed as a bound to AsInteger, and negated, without a
// conversion.
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// The fallback stands in for a missing key only. A value of another type ends the load, so a
// mistake in the file is not hidden by a default. The other Opt helpers follow the same rule.
std::string OptString(const Where& where, const json& object, const char* key,
                      std::string fallback = {}) {
  const json* v = Member(object, key);
  if (!v) return fallback;
  if (!v->is_string()) WrongType(where, FieldLabel(key), "text", *v);
  return v->get<std::string>();
}

std::string ReqString(const Where& where, const json& object, const char* key) {
  const json& v = Required(where, object, key);
  if (!v.is_string()) WrongType(where, FieldLabel(key), "text", v);
  return v.get<std::string>();
}

double OptNumber(const Where& where, const json& object, const char* key, double fallback) {
  const json* v = Member(object, key);
  return v ? AsNumber(where, FieldLabel(key), *v) : fallback;
}

// Positions, sizes and angles end up as floats in physics; far beyond any level they would turn
// into infinity there, so they are refused here. Ten million pixels is 125 000 world units.
constexpr double kMaxGeometry = 1e7;

// The tighter limit for anything that ends as a position, size, angle or parallax. The finite and
// float tests come first through AsNumber, and the sign is free because the absolute value is
// compared.
double Geometry(const Where& where, const std::string& label, const json& v) {
  double d = AsNumber(where, label, v);
  if (std::fabs(d) > kMaxGeometry) Fail(where, label, "is " + v.dump() + ", far outside any level");
  return d;
}

double OptGeometry(const Where& where, const json& object, const char* key, double fallback) {
  const json* v = Member(object, key);
  return v ? Geometry(where, FieldLabel(key), *v) : fallback;
}

// The default bounds refuse negative values. A caller that allows them, such as the tile offset,
// has to pass its own `lo`. Bounds must stay within int for the cast to keep the value.
int OptInt(const Where& where, const json& object, const char* key, int fallback,
           std::int64_t lo = 0, std::int64_t hi = kIntMax) {
  const json* v = Member(object, key);
  return v ? int(AsInteger(where, FieldLabel(key), *v, lo, hi)) : fallback;
}

int ReqInt(const Where& where, const json& object, const char* key, std::int64_t lo = 0,
           std::int64_t hi = kIntMax) {
  return int(AsInteger(where, FieldLabel(key), Required(where, object, key), lo, hi));
}

bool OptBool(const Where& where, const json& object, const char* key, bool fallback) {
  const json* v = Member(object, key);
  if (!v) return fallback;
  if (!v->is_boolean()) WrongType(where, FieldLabel(key), "true or false", *v);
  return v->get<bool>();
}

// Null means there is no list, which callers treat as an empty one; a value of another type fails.
const json* OptArray(const Where& where, const json& object, const char* key) {
  const json* v = Member(object, key);
  if (v && !v->is_array()) WrongType(where, FieldLabel(key), "a list", *v);
  return v;
}

void RequireObject(const Where& where, const std::string& label, const json& v) {
  if (!v.is_object()) WrongType(where, label, "an object", v);
}

// "type" on objects and tiles (Tiled 1.8 and 1.10), "class" in Tiled 1.9 and on other elements.
std::string TypeOrClass(const Where& where, const json& object) {
  // An empty "type" counts as absent, so an element that has both keys takes "class" when "type"
  // is blank.
  std::string type = OptString(where, object, "type");
  return type.empty() ? OptString(where, object, "class") : type;
}

// Reads six or eight hex digits in either case, with or without the leading '#'. Any other length
// or character gives nullopt, and the caller words the error because it knows which field held the
// text.
std::optional<TiledColor> ParseColor(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  std::array<std::uint8_t, 4> bytes{};
  for (size_t i = 0; i < text.size() / 2; ++i) {
    int value = 0;
    for (size_t k = 0; k < 2; ++k) {
      char c = text[i * 2 + k];
      int digit = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    // Two digits are at most 255, so the cast keeps the value: "ff" is 15 * 16 + 15.
    bytes[i] = std::uint8_t(value);
  }
  // Tiled writes #AARRGGBB, alpha first, when the colour is not opaque.
  if (text.size() == 6) return TiledColor{bytes[0], bytes[1], bytes[2], 255};
  // The first byte is alpha and moves to the end: "#80ff0000" gives bytes 128, 255, 0, 0 and so
  // the colour 255, 0, 0 with alpha 128.
  return TiledColor{bytes[1], bytes[2], bytes[3], bytes[0]};
}

// Appends to `out` without clearing it, and may have added bytes before it returns false. It does
// not judge the length; TileData compares the byte count with the layer's size afterwards.
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>* out) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  // Each letter adds six bits at the low end, and a byte is taken from the top of the waiting bits
  // once there are eight. "AQAAAA==" holds six letters, 36 bits, which yield the bytes 1, 0, 0, 0
  // and leave four bits over. Old bits shifted out of the top have been written already.
  std::uint32_t buffer = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    // Line breaks and indentation around or inside the data carry no meaning and are skipped.
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    int v = value(c);
    // After the first '=' only more '=' or white space may follow; a further letter means the text
    // is damaged or two pieces were joined.
    if (v < 0 || padding) return false;
    buffer = (buffer << 6) | std::uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out->push_back(std::uint8_t((buffer >> bits) & 0xFF));
    }
  }
  return true;
}

// Paths in a Tiled file are relative to the file that holds them, so a tileset's image is looked
// up from the tileset's folder, not the map's. "../tiles/a.tsj" named in "maps/one.tmj" becomes
// "tiles/a.tsj".
std::string Resolve(const std::string& declaringFile, const std::string& relative) {
  // Without this an absent image would resolve to the folder itself, and the tests for an empty
  // path elsewhere would no longer work.
  if (relative.empty()) return {};
  std::filesystem::path p(relative);
  if (p.is_absolute()) return p.lexically_normal().string();
  // The normal form matters beyond tidiness: the caches and TemplateGid compare paths as text, so
  // two spellings of one file must come out alike. It is worked out from the text alone, without
  // touching the disk.
  return (std::filesystem::path(declaringFile).parent_path() / p).lexically_normal().string();
}

// `ext` has to be lower case and include the dot, since only the path's side is lowered.
bool HasExtension(const std::string& path, std::string_view ext) {
  std::string e = std::filesystem::path(path).extension().string();
  // Taking the character as unsigned is required: tolower is undefined for negative values, which
  // plain char can give for non-ASCII bytes.
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
  return e == ext;
}

// A class member as Tiled saves it: a bare value, its type read from the JSON.
TiledProperty ParseMember(const Where& where, const std::string& label, const std::string& name,
                          const json& v, int depth) {
  TiledProperty p;
  p.name = name;
  if (v.is_boolean()) {
    p.type = TiledPropertyType::Bool;
    p.boolValue = v.get<bool>();
  } else if (v.is_number_integer()) {
    // True for signed and unsigned alike, and tested before is_number, which would also accept
    // whole numbers and make them Float. A bare 3 becomes Int and a bare 3.0 becomes Float, so
    // code reading a float member should accept both.
    p.type = TiledPropertyType::Int;
    p.intValue = AsInteger(where, label, v, std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max());
  } else if (v.is_number()) {
    p.type = TiledPropertyType::Float;
    p.floatValue = AsNumber(where, label, v);
  } else if (v.is_string()) {
    // With no declared type to go by, a colour or file member arrives here as plain text, neither
    // parsed nor resolved against the file. An object reference likewise arrives as an Int.
    p.type = TiledPropertyType::String;
    p.stringValue = v.get<std::string>();
  } else if (v.is_object()) {
    // Depth starts at 1 for a property's direct members and grows by one per nested class, so the
    // recursion stops at a fixed depth whatever the file holds.
    if (depth >= kMaxNesting) Fail(where, label, "nests classes too deeply");
    p.type = TiledPropertyType::Class;
    for (const auto& [key, member] : v.items())
      p.members.push_back(ParseMember(where, label + "." + key, key, member, depth + 1));
  } else {
    WrongType(where, label, "a value", v);
  }
  return p;
}

// Reads one entry of a "properties" list. The declared type decides which value field is filled
// and how strictly the value is checked. `file` is the file that declares the property, against
// which a file path is resolved.
TiledProperty ParseProperty(const Where& where, const json& j, const std::string& file) {
  RequireObject(where, "each property", j);
  TiledProperty p;
  const json& nameValue = Required(where, j, "name");
  if (!nameValue.is_string()) WrongType(where, "a property's name", "text", nameValue);
  p.name = nameValue.get<std::string>();
  const std::string label = "property " + Quoted(p.name);
  // Reads an optional text key of the entry; unlike OptString it names the property in the
  // message, so the author can find it among many.
  auto text = [&](const char* key, std::string fallback) {
    const json* v = Member(j, key);
    if (!v) return fallback;
    if (!v->is_string()) WrongType(where, label + " " + FieldLabel(key), "text", *v);
    return v->get<std::string>();
  };
  // A property without a type is a string.
  std::string type = text("type", "string");
  p.propertyType = text("propertytype", "");
  const json* value = Member(j, "value");
  // Only a class may come without a value, meaning that no member is listed. For the other known
  // types `value` is therefore not null from here on.
  if (!value && type != "class") Fail(where, label, "has no value");

  if (type == "string") {
    p.type = TiledPropertyType::String;
    if (!value->is_string()) WrongType(where, label, "text", *value);
    p.stringValue = value->get<std::string>();
  } else if (type == "int") {
    p.type = TiledPropertyType::Int;
    // The full 64-bit range is kept; narrowing to the target field is left to whoever uses the
    // value.
    p.intValue = AsInteger(where, label, *value, std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max());
  } else if (type == "float") {
    p.type = TiledPropertyType::Float;
    p.floatValue = AsNumber(where, label, *value);
  } else if (type == "bool") {
    p.type = TiledPropertyType::Bool;
    if (!value->is_boolean()) WrongType(where, label, "true or false", *value);
    p.boolValue = value->get<bool>();
  } else if (type == "color") {
    p.type = TiledPropertyType::Color;
    if (!value->is_string()) WrongType(where, label, "a colour like \"#ff8000\"", *value);
    p.stringValue = value->get<std::string>();
    // An empty colour is accepted and becomes fully transparent black; stringValue stays empty, so
    // a reader can still tell it from a written "#00000000".
    if (p.stringValue.empty()) {
      p.colorValue = TiledColor{0, 0, 0, 0};
    } else {
      auto color = ParseColor(p.stringValue);
      if (!color)
        Fail(where, label,
             "is " + Quoted(p.stringValue) + ", not a colour like \"#rrggbb\" or \"#aarrggbb\"");
      p.colorValue = *color;
    }
  } else if (type == "file") {
    p.type = TiledPropertyType::File;
    if (!value->is_string()) WrongType(where, label, "a file path", *value);
    p.stringValue = Resolve(file, value->get<std::string>());
  } else if (type == "object") {
    p.type = TiledPropertyType::Object;
    // Zero stands for no object. The upper bound lets CheckObjectIds cast the id to int; whether
    // the object exists can only be tested there, once the layers have been read.
    p.intValue = AsInteger(where, label, *value, 0, kIntMax);
  } else if (type == "class") {
    p.type = TiledPropertyType::Class;
    if (value) {
      if (!value->is_object()) WrongType(where, label, "an object of class members", *value);
      for (const auto& [key, member] : value->items())
        p.members.push_back(ParseMember(where, label + " member " + Quoted(key), key, member, 1));
    }
  } else {
    // Refused instead of read as text, so that a property kind this parser doesn't handle is
    // noticed at load time.
    Fail(where, label,
         "has unknown type " + Quoted(type) +
             " (known: string, int, float, bool, color, file, object, class)");
  }
  return p;
}

// Properties named again replace the earlier ones, so a template instance or a layer overrides
// what it inherits.
void MergeProperties(TiledProperties* into, TiledProperties&& from) {
  for (auto& p : from) {
    // A match is replaced as a whole and keeps its position, so class members of the old and new
    // value are not combined: an override with one member drops the inherited ones. New names go
    // to the end.
    auto it = std::find_if(into->begin(), into->end(),
                           [&](const TiledProperty& q) { return q.name == p.name; });
    if (it != into->end())
      *it = std::move(p);
    else
      into->push_back(std::move(p));
  }
}

// Returns the list with unique names, since each entry goes through MergeProperties; when a name
// occurs twice the later entry wins. A missing list gives an empty result.
TiledProperties ParseProperties(const Where& where, const json& owner, const std::string& file) {
  TiledProperties out;
  const json* list = Member(owner, "properties");
  if (!list) return out;
  // Maps saved before Tiled 1.2 kept properties as a name-to-value object, which loses the types.
  if (list->is_object())
    Fail(where, FieldLabel("properties"),
         "uses the old name-to-value form; save the map again with Tiled 1.6 or later");
  if (!list->is_array()) WrongType(where, FieldLabel("properties"), "a list", *list);
  for (const json& p : *list)
    MergeProperties(&out, {ParseProperty(where, p, file)});
  return out;
}

// Comes before the other fields are read, so a file in an unsupported format gets one clear
// message instead of a complaint about some field. `what` starts the sentence, as in "the map".
void CheckVersion(const Where& where, const json& root, const char* what) {
  const json& v = Required(where, root, "version");
  // A number here marks the older format, in which the version was not text, so it gets advice on
  // re-saving rather than a type error.
  if (v.is_number())
    Fail(where, "",
         std::string(what) + " was saved in the old format of Tiled 1.5 or earlier (" + "version " +
             v.dump() + "); open and save it again with Tiled 1.6 to 1.11");
  if (!v.is_string()) WrongType(where, FieldLabel("version"), "text", v);
  std::string version = v.get<std::string>();
  if (std::find(kKnownVersions.begin(), kKnownVersions.end(), version) == kKnownVersions.end())
    Fail(where, "",
         std::string(what) + " format version " + Quoted(version) +
             " is not one this game reads (1.6 to 1.11); save it with a Tiled of those versions");
}

// Only the id and name are used, so it can be called as soon as those two are set, before the rest
// of the object is parsed.
std::string ObjectPlace(const TiledObject& o) {
  std::string s = "object " + std::to_string(o.id);
  if (!o.name.empty()) s += " " + Quoted(o.name);
  return s;
}

// A parsed template file, kept apart from any one map: its tile id counts from tilesetFirstGid and
// means nothing in the map until TemplateGid has translated it.
struct Template {
  // Copied as the starting point of each instance. Its id is reset to 0, because the instance
  // brings its own.
  TiledObject object;
  std::string tilesetSource;  // the tileset its gid refers to, resolved
  std::uint32_t tilesetFirstGid = 1;
};

// Inherited from the enclosing group layers.
struct GroupState {
  // Group names joined by slashes, as in "Cave/Enemies"; it becomes the start of the layer's name
  // and of its place in messages.
  std::string prefix;
  // Visibility is combined with "and", opacity and parallax are multiplied, offsets are added, and
  // properties are overridden by name. A layer at opacity 0.5 in a group at 0.5 ends at 0.25. The
  // defaults here leave a top-level layer unchanged.
  bool visible = true;
  double opacity = 1;
  double offsetX = 0;
  double offsetY = 0;
  double parallaxX = 1;
  double parallaxY = 1;
  TiledProperties properties;
};

// Holds the state of a single load: the file reader and the caches of templates and tilesets.
// Methods report problems by throwing through Fail, so what they return is complete.
class Parser {
 public:
  explicit Parser(const TiledFileReader& reader) : reader_(reader) {}

  // The order of the steps matters: version before contents, tilesets before layers, since a
  // template object looks its tileset up in the map, and the whole-map checks at the end.
  TiledMap ParseMap(std::string_view text, const std::string& path) {
    Where where{path, ""};
    json root = ParseJson(text, path);
    RequireObject(where, "the map", root);
    // A missing "type" is taken as a map; a tileset or template opened by mistake is named for
    // what it is.
    const std::string type = OptString(where, root, "type", "map");
    if (type != "map") Fail(where, "", "is a Tiled " + Quoted(type) + " file, not a map (.tmj)");
    CheckVersion(where, root, "the map");

    TiledMap map;
    map.path = path;
    // CheckVersion has shown that the key exists and is text. Without that, operator[] on this
    // non-const value would insert a null.
    map.version = root["version"].get<std::string>();
    map.tiledVersion = OptString(where, root, "tiledversion");
    map.className = OptString(where, root, "class");
    const std::string orientation = ReqString(where, root, "orientation");
    if (orientation != "orthogonal")
      Fail(where, FieldLabel("orientation"),
           "is " + Quoted(orientation) + "; only orthogonal maps are supported");
    if (OptBool(where, root, "infinite", false))
      Fail(where, "",
           "is an infinite map; only fixed-size maps are supported (in Tiled, untick Infinite "
           "in the map properties)");
    map.width = ReqInt(where, root, "width");
    map.height = ReqInt(where, root, "height");
    // At least 1, while a map's width and height may be 0.
    map.tileWidth = ReqInt(where, root, "tilewidth", 1);
    map.tileHeight = ReqInt(where, root, "tileheight", 1);
    std::string background = OptString(where, root, "backgroundcolor");
    if (!background.empty()) {
      // The colour stays unset when the map names none, which a caller can tell apart from black.
      map.backgroundColor = ParseColor(background);
      if (!map.backgroundColor)
        Fail(where, FieldLabel("backgroundcolor"), "is " + Quoted(background) + ", not a colour");
    }
    map.properties = ParseProperties(where, root, path);

    if (const json* tilesets = OptArray(where, root, "tilesets")) {
      int index = 0;
      for (const json& t : *tilesets)
        map.tilesets.push_back(MapTileset(where, t, path, ++index));
    }
    // ResolveGid finds a tile's tileset by binary search over firstGid, so the list has to be in
    // this order. Messages number tilesets by their place in the file, which is why that is done
    // before sorting.
    std::stable_sort(
        map.tilesets.begin(), map.tilesets.end(),
        [](const TiledTileset& a, const TiledTileset& b) { return a.firstGid < b.firstGid; });

    const json& layers = Required(where, root, "layers");
    if (!layers.is_array()) WrongType(where, FieldLabel("layers"), "a list", layers);
    ParseLayers(where, layers, GroupState{}, 0, &map);

    // These wait until all layers are in: a property may refer to an object that comes later, and
    // placing a template can add a tileset.
    CheckObjectIds(map);
    CheckGids(map);
    return map;
  }

 private:
  json ParseJson(std::string_view text, const std::string& file) {
    try {
      return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {  // syntax errors and numbers too large for a double
      // Keep the reader's position and reason, drop the library's exception prefix.
      std::string what = e.what();
      // The library's text looks like "[json.exception.parse_error.101] parse error at ...", so
      // cutting after the first "] " leaves the useful part. Text without that mark is kept whole.
      auto bracket = what.find("] ");
      if (bracket != std::string::npos) what = what.substr(bracket + 2);
      throw LoadFailure{file + ": not valid JSON: " + what};
    }
  }

  std::string ReadReferenced(const Where& where, const std::string& label,
                             const std::string& path) {
    // An empty reader means the game's own asset files. `label` names the field that held the
    // path, so the message leads to the reference and not just to the absent file.
    std::optional<std::string> text = reader_ ? reader_(path) : ReadAssetText(path);
    if (!text) Fail(where, label, "names " + Quoted(path) + ", which cannot be read");
    // The move is needed to avoid a copy, because the contents of an optional are not moved out by
    // a plain return.
    return std::move(*text);
  }

  TiledTileset MapTileset(const Where& mapWhere, const json& j, const std::string& mapPath,
                          int index) {
    Where where = mapWhere.In("tileset " + std::to_string(index));
    RequireObject(where, "the tileset entry", j);
    // Read here for both kinds, because the first id belongs to the map's entry: the same external
    // tileset can sit at another number in another map.
    auto firstGid = std::uint32_t(
        AsInteger(where, FieldLabel("firstgid"), Required(where, j, "firstgid"), 1, kGidMask));
    if (const json* source = Member(j, "source")) {
      if (!source->is_string()) WrongType(where, FieldLabel("source"), "text", *source);
      TiledTileset t = ExternalTileset(where, Resolve(mapPath, source->get<std::string>()));
      // Set on this map's copy only; the cached tileset stays unnumbered, so it can be reused for
      // another entry.
      t.firstGid = firstGid;
      CheckGidRange(where, t);
      return t;
    }
    TiledTileset t = TilesetBody(where, j, mapPath);
    t.firstGid = firstGid;
    CheckGidRange(where, t);
    return t;
  }

  // The last id, firstGid + tileCount - 1, may be at most kGidMask, beyond which it would run into
  // the flip bits. The sum is taken in 64 bits so that it cannot wrap.
  static void CheckGidRange(const Where& where, const TiledTileset& t) {
    if (std::uint64_t(t.firstGid) + std::uint64_t(t.tileCount) > kGidMask + 1ull)
      Fail(where, "", "has more tiles than tile ids can number");
  }

  // Returns a copy with no first id of its own; both MapTileset and TemplateGid set that
  // afterwards. From reading the file onwards errors name the tileset's file instead of the map.
  TiledTileset ExternalTileset(const Where& where, const std::string& path) {
    if (auto it = tilesetCache_.find(path); it != tilesetCache_.end()) return it->second;
    if (HasExtension(path, ".tsx"))
      Fail(where, FieldLabel("source"),
           "names " + Quoted(path) + ", an XML tileset; export it as a JSON tileset (.tsj)");
    std::string text = ReadReferenced(where, FieldLabel("source"), path);
    Where fileWhere{path, ""};
    json root = ParseJson(text, path);
    RequireObject(fileWhere, "the tileset", root);
    std::string type = OptString(fileWhere, root, "type", "tileset");
    if (type != "tileset")
      Fail(fileWhere, "", "is a Tiled " + Quoted(type) + " file, not a tileset (.tsj)");
    CheckVersion(fileWhere, root, "the tileset");
    TiledTileset t = TilesetBody(fileWhere, root, path);
    // TemplateGid recognises the tileset by this path. A tileset embedded in the map leaves it
    // empty and so never matches a template's reference.
    t.source = path;
    tilesetCache_.emplace(path, t);
    return t;
  }

  // Shared by embedded and external tilesets. `file` is the map for the first and the tileset's
  // own file for the second, which decides where image and property paths start from.
  TiledTileset TilesetBody(const Where& where, const json& j, const std::string& file) {
    TiledTileset t;
    t.name = OptString(where, j, "name");
    t.className = OptString(where, j, "class");
    t.tileWidth = ReqInt(where, j, "tilewidth", 1);
    t.tileHeight = ReqInt(where, j, "tileheight", 1);
    t.tileCount = ReqInt(where, j, "tilecount");
    t.columns = ReqInt(where, j, "columns");
    t.margin = OptInt(where, j, "margin", 0);
    t.spacing = OptInt(where, j, "spacing", 0);
    t.image = Resolve(file, OptString(where, j, "image"));
    t.imageWidth = OptInt(where, j, "imagewidth", 0);
    t.imageHeight = OptInt(where, j, "imageheight", 0);
    // Columns above 0 mean that tiles are cut from one shared image. With 0 columns each tile has
    // its own entry, and ResolveGid then accepts only ids listed in `tiles`.
    if (t.columns > 0 && t.image.empty())
      Fail(where, FieldLabel("image"), "is missing for a tileset with columns");
    if (const json* offset = Member(j, "tileoffset")) {
      Where at = where.In("tileoffset");
      RequireObject(where, FieldLabel("tileoffset"), *offset);
      // An offset may go either way, so the default lower bound of 0 is widened.
      t.tileOffsetX = OptInt(at, *offset, "x", 0, -kIntMax, kIntMax);
      t.tileOffsetY = OptInt(at, *offset, "y", 0, -kIntMax, kIntMax);
    }
    t.objectAlignment = OptString(where, j, "objectalignment", "unspecified");
    t.properties = ParseProperties(where, j, file);
    if (const json* tiles = OptArray(where, j, "tiles")) {
      for (const json& tj : *tiles)
        t.tiles.push_back(TileInfo(where, tj, file));
    }
    // FindTile searches by bisection and needs ids in rising order, which the file is not relied
    // on to provide.
    std::stable_sort(t.tiles.begin(), t.tiles.end(),
                     [](const TiledTileInfo& a, const TiledTileInfo& b) { return a.id < b.id; });
    return t;
  }

  // The id is read first so that later messages can name the tile.
  TiledTileInfo TileInfo(const Where& tilesetWhere, const json& j, const std::string& file) {
    RequireObject(tilesetWhere, "each tile", j);
    TiledTileInfo info;
    info.id = ReqInt(tilesetWhere, j, "id");
    Where where = tilesetWhere.In("tile " + std::to_string(info.id));
    info.type = TypeOrClass(where, j);
    info.properties = ParseProperties(where, j, file);
    info.image = Resolve(file, OptString(where, j, "image"));
    info.imageWidth = OptInt(where, j, "imagewidth", 0);
    info.imageHeight = OptInt(where, j, "imageheight", 0);
    if (const json* group = Member(j, "objectgroup")) {
      RequireObject(where, FieldLabel("objectgroup"), *group);
      if (const json* objects = OptArray(where, *group, "objects")) {
        for (const json& o : *objects) {
          TiledObject object;
          // Collision shapes use the object parser, but with an optional id: they belong to the
          // tile, and CheckObjectIds does not look at them.
          ApplyObjectFields(where, o, file, &object, false);
          CheckShape(where.In(ObjectPlace(object)), object);
          info.collision.push_back(std::move(object));
        }
      }
    }
    if (const json* frames = OptArray(where, j, "animation")) {
      for (const json& f : *frames) {
        RequireObject(where, "each animation frame", f);
        Where at = where.In("animation frame");
        info.animation.push_back({ReqInt(at, f, "tileid"), ReqInt(at, f, "duration")});
      }
    }
    return info;
  }

  // Appends the layers to the map in file order, with groups replaced by their contents.
  // `mapWhere` stays the map's place at each depth, because the full name already carries the
  // group path.
  void ParseLayers(const Where& mapWhere, const json& layers, const GroupState& group, int depth,
                   TiledMap* map) {
    if (depth > kMaxNesting) Fail(mapWhere, "", "has group layers nested too deeply");
    for (const json& j : layers) {
      RequireObject(mapWhere.In(group.prefix.empty() ? "layers" : "group " + Quoted(group.prefix)),
                    "each layer", j);
      std::string name = OptString(mapWhere, j, "name");
      std::string fullName = group.prefix.empty() ? name : group.prefix + "/" + name;
      Where where = mapWhere.In("layer " + Quoted(fullName));
      std::string type = ReqString(where, j, "type");

      // Built fresh for each entry from the enclosing group, so one layer's settings don't leak
      // into its siblings.
      GroupState state;
      state.prefix = fullName;
      state.visible = group.visible && OptBool(where, j, "visible", true);
      double opacity = OptNumber(where, j, "opacity", 1);
      // With each factor between 0 and 1, the product over nested groups stays in that range too.
      if (opacity < 0 || opacity > 1) Fail(where, FieldLabel("opacity"), "should be from 0 to 1");
      state.opacity = group.opacity * opacity;
      state.offsetX = group.offsetX + OptGeometry(where, j, "offsetx", 0);
      state.offsetY = group.offsetY + OptGeometry(where, j, "offsety", 0);
      state.parallaxX = group.parallaxX * OptGeometry(where, j, "parallaxx", 1);
      state.parallaxY = group.parallaxY * OptGeometry(where, j, "parallaxy", 1);
      // Each group's factor is in range, but nested groups multiply and add them up.
      for (double combined : {state.offsetX, state.offsetY, state.parallaxX, state.parallaxY}) {
        if (std::fabs(combined) > kMaxGeometry)
          Fail(where, "",
               "has an offset or parallax that, with its groups', is far outside any level");
      }
      state.properties = group.properties;
      // Inherited properties go in first, so those of the layer win where a name is used twice.
      MergeProperties(&state.properties, ParseProperties(where, j, map->path));

      if (type == "group") {
        const json* children = OptArray(where, j, "layers");
        // A group adds no layer of its own and only passes its combined state down; one without
        // children leaves no trace in the map.
        if (children) ParseLayers(mapWhere, *children, state, depth + 1, map);
        continue;
      }

      TiledLayer layer;
      layer.id = OptInt(where, j, "id", 0);
      layer.name = fullName;
      layer.className = OptString(where, j, "class");
      layer.visible = state.visible;
      layer.opacity = state.opacity;
      layer.offsetX = state.offsetX;
      layer.offsetY = state.offsetY;
      layer.parallaxX = state.parallaxX;
      layer.parallaxY = state.parallaxY;
      // The state's last use. Groups have left the loop body above, so nothing reads the
      // moved-from list.
      layer.properties = std::move(state.properties);

      if (type == "tilelayer") {
        layer.kind = TiledLayerKind::Tile;
        TileData(where, j, &layer);
      } else if (type == "objectgroup") {
        layer.kind = TiledLayerKind::Object;
        if (const json* objects = OptArray(where, j, "objects")) {
          for (const json& o : *objects)
            layer.objects.push_back(MapObject(where, o, map));
        }
      } else if (type == "imagelayer") {
        layer.kind = TiledLayerKind::Image;
        layer.image = Resolve(map->path, OptString(where, j, "image"));
        layer.repeatX = OptBool(where, j, "repeatx", false);
        layer.repeatY = OptBool(where, j, "repeaty", false);
      } else {
        Fail(where, FieldLabel("type"),
             "is " + Quoted(type) + " (known: tilelayer, objectgroup, imagelayer, group)");
      }
      map->layers.push_back(std::move(layer));
    }
  }

  // Fills `tiles` row by row with exactly width * height decoded entries, from either a list of
  // numbers or base64 text. At depends on that order and CheckGids on that count.
  static void TileData(const Where& where, const json& j, TiledLayer* layer) {
    layer->width = ReqInt(where, j, "width");
    layer->height = ReqInt(where, j, "height");
    if (Member(j, "chunks"))
      Fail(where, "", "stores its tiles in chunks, which only infinite maps use");
    // Widened before multiplying: 100000 x 100000 is ten thousand million cells, too many for an
    // int. Comparing this with the data's size rejects a layer whose dimensions don't fit its
    // contents.
    const std::int64_t cells = std::int64_t(layer->width) * layer->height;
    const json& data = Required(where, j, "data");
    const std::string encoding = OptString(where, j, "encoding", "csv");
    const std::string compression = OptString(where, j, "compression");
    std::vector<std::uint32_t> gids;
    if (encoding == "csv") {
      if (!data.is_array()) WrongType(where, FieldLabel("data"), "a list of tile ids", data);
      // Compared before any memory is reserved for the ids, so the reserve follows the data
      // actually present and not the claimed dimensions.
      if (std::int64_t(data.size()) != cells)
        Fail(where, FieldLabel("data"),
             "has " + std::to_string(data.size()) + " tiles for a layer of " +
                 std::to_string(layer->width) + " x " + std::to_string(layer->height));
      gids.reserve(data.size());
      for (const json& v : data)
        gids.push_back(std::uint32_t(AsInteger(where, "each tile id", v, 0, 0xFFFFFFFFll)));
    } else if (encoding == "base64") {
      // Checked before the data is decoded, because compressed bytes would otherwise show up as a
      // puzzling wrong tile count.
      if (!compression.empty())
        Fail(where, "",
             "stores " + compression +
                 "-compressed tiles; set the tile layer format to CSV or Base64 (uncompressed) "
                 "in the map properties");
      if (!data.is_string()) WrongType(where, FieldLabel("data"), "base64 text", data);
      std::vector<std::uint8_t> bytes;
      if (!DecodeBase64(data.get_ref<const std::string&>(), &bytes))
        Fail(where, FieldLabel("data"), "is not valid base64");
      if (std::int64_t(bytes.size()) != cells * 4)
        Fail(where, FieldLabel("data"),
             "holds " + std::to_string(bytes.size() / 4) + " tiles for a layer of " +
                 std::to_string(layer->width) + " x " + std::to_string(layer->height));
      gids.reserve(bytes.size() / 4);
      // Each id is four bytes, lowest first, put together by shifts so the result doesn't depend
      // on the machine's byte order. Bytes 5, 0, 0, 128 give 0x80000005, tile 5 flipped
      // horizontally.
      for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        gids.push_back(std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8 |
                       std::uint32_t(bytes[i + 2]) << 16 | std::uint32_t(bytes[i + 3]) << 24);
    } else {
      Fail(where, FieldLabel("encoding"), "is " + Quoted(encoding) + " (known: csv, base64)");
    }
    layer->tiles.reserve(gids.size());
    for (std::uint32_t gid : gids)
      layer->tiles.push_back(DecodeTiledGid(gid));
  }

  // Sets on `o` every field the JSON object names, leaving the others as they are, which is how a
  // template instance keeps what it does not override.
  void ApplyObjectFields(const Where& layerWhere, const json& j, const std::string& file,
                         TiledObject* o, bool idRequired) {
    RequireObject(layerWhere, "each object", j);
    // Id and name are settled first because the place used in later messages is made from them.
    // Map objects need an id of at least 1; templates and collision shapes may have none.
    o->id = idRequired ? ReqInt(layerWhere, j, "id", 1) : OptInt(layerWhere, j, "id", o->id);
    o->name = OptString(layerWhere, j, "name", o->name);
    Where where = layerWhere.In(ObjectPlace(*o));
    std::string type = TypeOrClass(where, j);
    // Assigned when either key is present, even if blank, so an instance can clear its template's
    // class.
    if (Member(j, "type") || Member(j, "class")) o->type = type;
    o->x = OptGeometry(where, j, "x", o->x);
    o->y = OptGeometry(where, j, "y", o->y);
    o->width = OptGeometry(where, j, "width", o->width);
    o->height = OptGeometry(where, j, "height", o->height);
    o->rotation = OptGeometry(where, j, "rotation", o->rotation);
    o->visible = OptBool(where, j, "visible", o->visible);
    // False leaves the inherited shape alone. Where several shape keys occur, the later test wins,
    // in the order ellipse, point, polygon, polyline, tile, text.
    if (OptBool(where, j, "ellipse", false)) o->shape = TiledShape::Ellipse;
    if (OptBool(where, j, "point", false)) o->shape = TiledShape::Point;
    for (const char* key : {"polygon", "polyline"}) {
      const json* points = OptArray(where, j, key);
      if (!points) continue;
      o->shape = std::string_view(key) == "polygon" ? TiledShape::Polygon : TiledShape::Polyline;
      // An instance's outline replaces the template's; without this the new points would be added
      // to the old ones.
      o->points.clear();
      for (const json& p : *points) {
        RequireObject(where, FieldLabel(key) + " point", p);
        o->points.push_back({Geometry(where, FieldLabel(key) + " x", Required(where, p, "x")),
                             Geometry(where, FieldLabel(key) + " y", Required(where, p, "y"))});
      }
    }
    if (const json* gid = Member(j, "gid")) {
      // The raw value may use all 32 bits because it includes the flip flags. An id of 0 means no
      // tile and leaves the shape as it was.
      o->tile =
          DecodeTiledGid(std::uint32_t(AsInteger(where, FieldLabel("gid"), *gid, 0, 0xFFFFFFFFll)));
      if (!o->tile.Empty()) o->shape = TiledShape::Tile;
    }
    if (const json* text = Member(j, "text")) {
      RequireObject(where, FieldLabel("text"), *text);
      o->shape = TiledShape::Text;
      o->text = OptString(where.In("text"), *text, "text");
    }
    // Merged over what the object already has. The new paths are resolved from `file`, while
    // inherited ones were resolved from the template's file when that was read.
    MergeProperties(&o->properties, ParseProperties(where, j, file));
  }

  // Run after all fields are applied, because an instance may take its points from the template
  // and the template's shape from neither key.
  static void CheckShape(const Where& where, const TiledObject& o) {
    if (o.shape == TiledShape::Polygon && o.points.size() < 3)
      Fail(where, FieldLabel("polygon"),
           "has " + std::to_string(o.points.size()) + " points; a polygon needs at least 3");
    if (o.shape == TiledShape::Polyline && o.points.size() < 2)
      Fail(where, FieldLabel("polyline"),
           "has " + std::to_string(o.points.size()) + " points; a polyline needs at least 2");
  }

  // For a template instance, starts from a copy of the template and lays the instance's own fields
  // over it. `map` is passed to be changed: a missing tileset may be appended to it.
  TiledObject MapObject(const Where& layerWhere, const json& j, TiledMap* map) {
    RequireObject(layerWhere, "each object", j);
    TiledObject o;
    if (const json* templateName = Member(j, "template")) {
      // Only for messages while the template loads. The copy below overwrites it, and
      // ApplyObjectFields then reads the id again and insists on it.
      o.id = OptInt(layerWhere, j, "id", 0);
      Where where = layerWhere.In(ObjectPlace(o));
      if (!templateName->is_string())
        WrongType(where, FieldLabel("template"), "text", *templateName);
      std::string path = Resolve(map->path, templateName->get<std::string>());
      const Template& t = LoadTemplate(where, path);
      o = t.object;
      o.templatePath = path;
      // Has to happen before the instance's fields are applied: a "gid" written on the instance
      // already uses the map's numbering and must not be translated. Only the id changes, so the
      // template's flips stay.
      if (!o.tile.Empty()) o.tile.gid = TemplateGid(where, t, map);
    }
    ApplyObjectFields(layerWhere, j, map->path, &o, true);
    CheckShape(layerWhere.In(ObjectPlace(o)), o);
    return o;
  }

  // The reference points into a std::map, whose entries do not move when others are added, so it
  // stays good for the life of the parser.
  const Template& LoadTemplate(const Where& where, const std::string& path) {
    if (auto it = templates_.find(path); it != templates_.end()) return it->second;
    // Tiled names JSON templates .tj and XML ones .tx, but either name may hold either format,
    // so the content decides.
    std::string text = ReadReferenced(where, FieldLabel("template"), path);
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '<')
      Fail(where, FieldLabel("template"),
           "names " + Quoted(path) + ", an XML template; save templates in JSON (.tj)");
    Where fileWhere{path, ""};
    json root = ParseJson(text, path);
    RequireObject(fileWhere, "the template", root);
    std::string type = OptString(fileWhere, root, "type", "template");
    if (type != "template")
      Fail(fileWhere, "", "is a Tiled " + Quoted(type) + " file, not an object template");
    Template t;
    const json& object = Required(fileWhere, root, "object");
    // Only one level is resolved, so templates cannot refer to each other in a circle.
    if (Member(object, "template"))
      Fail(fileWhere, "", "is a template made from another template, which Tiled never saves");
    ApplyObjectFields(fileWhere, object, path, &t.object, false);
    t.object.id = 0;
    CheckShape(fileWhere.In("object"), t.object);
    if (const json* tileset = Member(root, "tileset")) {
      Where at = fileWhere.In("tileset");
      RequireObject(fileWhere, FieldLabel("tileset"), *tileset);
      t.tilesetFirstGid = std::uint32_t(
          AsInteger(at, FieldLabel("firstgid"), Required(at, *tileset, "firstgid"), 1, kGidMask));
      t.tilesetSource = Resolve(path, ReqString(at, *tileset, "source"));
    }
    // Without a tileset the tile id could not be translated into the map's numbering. TemplateGid
    // relies on this, and on the source not being empty when it compares paths.
    if (!t.object.tile.Empty() && t.tilesetSource.empty())
      Fail(fileWhere, "", "is a tile object but names no tileset");
    return templates_.emplace(path, std::move(t)).first->second;
  }

  // A template numbers its tile within its own tileset reference; the map numbers the same tile
  // by where that tileset sits among the map's. Tiled adds the tileset to the map when it places a
  // template, but a hand-edited map may lack it, so it is appended then.
  std::uint32_t TemplateGid(const Where& where, const Template& t, TiledMap* map) {
    if (t.object.tile.gid < t.tilesetFirstGid)
      Fail(where, FieldLabel("template"), "has a tile id below its tileset's first id");
    // The position within the tileset. With a template first id of 1 and tile id 8 this is 7; if
    // the map has that tileset at 101, the result is 108.
    std::uint32_t local = t.object.tile.gid - t.tilesetFirstGid;
    for (const TiledTileset& ts : map->tilesets) {
      if (ts.source == t.tilesetSource) return ts.firstGid + local;
    }
    TiledTileset ts = ExternalTileset(where.In("template tileset"), t.tilesetSource);
    // Starts at 1 because id 0 means no tile, and ends past the highest range in use. With
    // tilesets covering 1 to 100 the new one starts at 101.
    std::uint64_t next = 1;
    for (const TiledTileset& other : map->tilesets)
      next = std::max<std::uint64_t>(next, std::uint64_t(other.firstGid) + other.tileCount);
    if (next + std::uint64_t(ts.tileCount) > kGidMask)
      Fail(where, FieldLabel("template"), "needs more tile ids than the map has left");
    ts.firstGid = std::uint32_t(next);
    // Its first id is no lower than those before it, so appending keeps the list sorted for
    // ResolveGid.
    map->tilesets.push_back(std::move(ts));
    return map->tilesets.back().firstGid + local;
  }

  // Works in two passes: collect the ids, refusing repeats across layers, then test the
  // references. Checking while collecting would reject references to objects further on.
  static void CheckObjectIds(const TiledMap& map) {
    Where where{map.path, ""};
    std::unordered_set<int> ids;
    for (const TiledLayer& layer : map.layers) {
      for (const TiledObject& o : layer.objects) {
        if (!ids.insert(o.id).second)
          Fail(where.In("layer " + Quoted(layer.name)).In(ObjectPlace(o)), FieldLabel("id"),
               "is used by another object too");
      }
    }
    auto check = [&](const Where& at, const TiledProperties& properties) {
      for (const TiledProperty& p : properties) {
        // Zero means no object and passes. The cast to int fits because ParseProperty limited the
        // value.
        if (p.type == TiledPropertyType::Object && p.intValue != 0 && !ids.count(int(p.intValue)))
          Fail(at, "property " + Quoted(p.name),
               "refers to object " + std::to_string(p.intValue) + ", which is not in the map");
      }
    };
    check(where, map.properties);
    for (const TiledLayer& layer : map.layers) {
      Where at = where.In("layer " + Quoted(layer.name));
      // These include what the layer inherited from its groups, so a bad reference on a group is
      // reported under a layer inside it.
      check(at, layer.properties);
      for (const TiledObject& o : layer.objects)
        check(at.In(ObjectPlace(o)), o.properties);
    }
  }

  // Covers painted tiles and tile objects alike, so later code can expect each non-empty tile of a
  // loaded map to resolve.
  static void CheckGids(const TiledMap& map) {
    Where where{map.path, ""};
    for (const TiledLayer& layer : map.layers) {
      Where at = where.In("layer " + Quoted(layer.name));
      for (size_t i = 0; i < layer.tiles.size(); ++i) {
        const TiledTile& t = layer.tiles[i];
        if (t.Empty() || map.ResolveGid(t.gid)) continue;
        Fail(at, "tile id " + std::to_string(t.gid),
             "at column " + std::to_string(i % size_t(layer.width)) + ", row " +
                 std::to_string(i / size_t(layer.width)) + " belongs to no tileset");
      }
      for (const TiledObject& o : layer.objects) {
        if (o.tile.Empty() || map.ResolveGid(o.tile.gid)) continue;
        Fail(at.In(ObjectPlace(o)), FieldLabel("gid"),
             "is " + std::to_string(o.tile.gid) + ", which belongs to no tileset");
      }
    }
  }

  // Held by reference, so the reader must outlive the parser; ParseTiledMapText keeps both within
  // one call.
  const TiledFileReader& reader_;
  // Both caches are keyed by resolved path and let many objects or entries share one read of a
  // file. They end with the parser, so a new load sees edited files.
  std::map<std::string, Template> templates_;
  std::map<std::string, TiledTileset> tilesetCache_;
};

}  // namespace

// Gives the same words ParseProperty accepts as "type", so messages match what the author sees in
// Tiled.
const char* TiledPropertyTypeName(TiledPropertyType type) {
  switch (type) {
    case TiledPropertyType::String:
      return "string";
    case TiledPropertyType::Int:
      return "int";
    case TiledPropertyType::Float:
      return "float";
    case TiledPropertyType::Bool:
      return "bool";
    case TiledPropertyType::Color:
      return "color";
    case TiledPropertyType::File:
      return "file";
    case TiledPropertyType::Object:
      return "object";
    case TiledPropertyType::Class:
      return "class";
  }
  return "unknown";
}

// Null when the name is absent. The pointer is into the given list and is no longer valid once
// that list is changed or destroyed.
const TiledProperty* FindTiledProperty(const TiledProperties& properties, std::string_view name) {
  for (const TiledProperty& p : properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Accepts a raw id or one already stripped; the latter simply comes out with no flips set.
TiledTile DecodeTiledGid(std::uint32_t rawGid) {
  TiledTile t;
  t.gid = rawGid & kGidMask;
  t.flipHorizontal = (rawGid & kFlipHorizontal) != 0;
  t.flipVertical = (rawGid & kFlipVertical) != 0;
  t.flipDiagonal = (rawGid & kFlipDiagonal) != 0;
  t.rotateHexagonal120 = (rawGid & kRotateHexagonal) != 0;
  return t;
}

// Needs `tiles` sorted by id. Null only means the tile has no entry of its own, which is normal in
// a tileset cut from one image.
const TiledTileInfo* TiledTileset::FindTile(int localId) const {
  auto it = std::lower_bound(tiles.begin(), tiles.end(), localId,
                             [](const TiledTileInfo& t, int id) { return t.id < id; });
  return it != tiles.end() && it->id == localId ? &*it : nullptr;
}

bool TiledTileset::TileImageOrigin(int localId, int* x, int* y) const {
  // Also keeps the divisions below away from 0 columns. On false, x and y are left untouched. With
  // margin 1, spacing 2, 16-pixel tiles and 4 columns, tile 5 is column 1, row 1 and starts at
  // (19, 19).
  if (columns <= 0 || localId < 0 || localId >= tileCount) return false;
  *x = margin + (localId % columns) * (tileWidth + spacing);
  *y = margin + (localId / columns) * (tileHeight + spacing);
  return true;
}

std::optional<TiledResolvedTile> TiledMap::ResolveGid(std::uint32_t rawGid) const {
  TiledTile tile = DecodeTiledGid(rawGid);
  if (tile.Empty()) return std::nullopt;
  // Finds the first tileset that starts after the id; the one before it is the owner. With first
  // ids 1 and 101, id 100 gives the first tileset and local 99, and id 105 the second and local 4.
  auto it =
      std::upper_bound(tilesets.begin(), tilesets.end(), tile.gid,
                       [](std::uint32_t gid, const TiledTileset& t) { return gid < t.firstGid; });
  if (it == tilesets.begin()) return std::nullopt;
  const TiledTileset& ts = *std::prev(it);
  int local = int(tile.gid - ts.firstGid);
  // In a shared image each id below tileCount exists. With separate images only the listed ids do,
  // and they may have gaps, so the count says nothing.
  bool exists = ts.columns > 0 ? local < ts.tileCount : ts.FindTile(local) != nullptr;
  if (!exists) return std::nullopt;
  // Points into this map's tileset list, so the result must not outlive the map or a change to
  // that list.
  return TiledResolvedTile{&ts, local, tile};
}

// Outside the layer gives a shared empty tile, so callers can look at neighbours of edge cells
// without testing bounds.
const TiledTile& TiledLayer::At(int column, int row) const {
  static const TiledTile kEmpty;
  if (column < 0 || row < 0 || column >= width || row >= height) return kEmpty;
  size_t index = size_t(row) * size_t(width) + size_t(column);
  // Covers a layer whose tile list is shorter than its width and height imply, as one built by
  // other means than the parser can be.
  return index < tiles.size() ? tiles[index] : kEmpty;
}

// Walks through the layers one by one, so repeated lookups cost time on large maps. Ids of a
// loaded map are unique and start at 1, so 0 finds nothing there.
const TiledObject* TiledMap::FindObject(int id) const {
  for (const TiledLayer& layer : layers) {
    for (const TiledObject& o : layer.objects) {
      if (o.id == id) return &o;
    }
  }
  return nullptr;
}

// The boundary that turns the parser's exceptions into nullopt and a message. `error` may be null
// and is written only on failure.
std::optional<TiledMap> ParseTiledMapText(std::string_view text, const std::string& mapPath,
                                          std::string* error, const TiledFileReader& reader) {
  try {
    Parser parser(reader);
    return parser.ParseMap(text, mapPath);
  } catch (const LoadFailure& failure) {
    if (error) *error = failure.message;
  } catch (const std::exception& e) {
    // For failures the parser doesn't word itself, such as running out of memory; they carry no
    // place, so the map's path is put in front.
    if (error) *error = mapPath + ": cannot be read: " + e.what();
  }
  return std::nullopt;
}

// The reader also serves the tilesets and templates the map names, so a test can supply the whole
// set from memory.
std::optional<TiledMap> LoadTiledMap(const std::string& path, std::string* error,
                                     const TiledFileReader& reader) {
  std::optional<std::string> text = reader ? reader(path) : ReadAssetText(path);
  if (!text) {
    if (error) *error = path + ": the map file cannot be read";
    return std::nullopt;
  }
  return ParseTiledMapText(*text, path, error, reader);
}

// --- pixels to world units ---

namespace {
// A factor that is zero, negative or not a number would turn every position into NaN or
// infinity, so it falls back to the art scale.
double UnitsPerPixel(float pixelsPerUnit) {
  return (std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0) ? 1.0 / pixelsPerUnit
                                                             : 1.0 / kArtPixelsPerUnit;
}

// Rotation as Tiled draws it: clockwise on a y-down screen, around the object's (x, y).
TiledPoint RotatePixels(TiledPoint p, double degrees) {
  // Skips the sine and cosine, so unrotated shapes keep their exact coordinates.
  if (degrees == 0) return p;
  double r = degrees * 3.14159265358979323846 / 180.0;
  double c = std::cos(r), s = std::sin(r);
  // With y pointing down this formula turns clockwise on screen: (1, 0) turned by 90 degrees
  // becomes (0, 1), from right to down.
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}
}  // namespace

// Tiled measures y down from the top and the world measures it up from the bottom, so y is taken
// from the map's height. At 80 pixels per unit and a height of 800, (160, 720) becomes (2, 1).
// Doubles are kept until the final cast to limit rounding.
Vec2 TiledToWorld::Point(double px, double py) const {
  double k = UnitsPerPixel(pixelsPerUnit);
  return {float(px * k), float((mapPixelHeight - py) * k)};
}

// For lengths, which are only scaled; flipping y as Point does would turn a height into a
// position.
Vec2 TiledToWorld::Size(double pw, double ph) const {
  double k = UnitsPerPixel(pixelsPerUnit);
  return {float(pw * k), float(ph * k)};
}

// The object's anchor, about which it rotates, and not its middle; use Center for that.
Vec2 TiledToWorld::Position(const TiledObject& object) const {
  return Point(object.x, object.y);
}

// The middle in world units with the object's rotation taken into account, for shapes anchored at
// a corner as well as for those made of points.
Vec2 TiledToWorld::Center(const TiledObject& object) const {
  switch (object.shape) {
    case TiledShape::Point:
      return Position(object);
    case TiledShape::Polygon:
    case TiledShape::Polyline: {
      // The mean of the corner points, not the centroid of the area, so corners crowded on one
      // side pull it that way. The points come rotated and converted already.
      std::vector<Vec2> points = WorldPoints(object);
      if (points.empty()) return Position(object);
      Vec2 sum;
      for (Vec2 p : points)
        sum += p;
      return sum / float(points.size());
    }
    default:
      break;
  }
  // A tile object hangs up from its bottom-left corner; the other shapes down from the top-left.
  double halfDown = object.shape == TiledShape::Tile ? -object.height / 2 : object.height / 2;
  // The corner is the pivot, so the offset to the middle turns with the object. For a 40 x 20
  // rectangle at (100, 100) the middle is (120, 110), or (90, 120) when turned by 90 degrees; a
  // tile object of that size has (120, 90) unturned.
  TiledPoint offset = RotatePixels({object.width / 2, halfDown}, object.rotation);
  return Point(object.x + offset.x, object.y + offset.y);
}

// Turns each point about the object's anchor first, then adds the anchor and converts. Rotating
// after the y flip would turn the shape the wrong way.
std::vector<Vec2> TiledToWorld::WorldPoints(const TiledObject& object) const {
  std::vector<Vec2> out;
  out.reserve(object.points.size());
  for (const TiledPoint& p : object.points) {
    TiledPoint r = RotatePixels(p, object.rotation);
    out.push_back(Point(object.x + r.x, object.y + r.y));
  }
  return out;
}

// Points relative to the object's anchor, for a shape attached to something placed at Position.
// The rotation is already in them, so turning the owner by the same angle would apply it twice.
std::vector<Vec2> TiledToWorld::LocalPoints(const TiledObject& object) const {
  double k = UnitsPerPixel(pixelsPerUnit);
  std::vector<Vec2> out;
  out.reserve(object.points.size());
  for (const TiledPoint& p : object.points) {
    TiledPoint r = RotatePixels(p, object.rotation);
    // These are offsets, so y only changes sign; the map's height plays no part here, unlike in
    // Point.
    out.push_back({float(r.x * k), float(-r.y * k)});
  }
  return out;
}

}  // namespace eng
