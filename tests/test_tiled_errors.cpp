// Broken maps: each gives one message naming the file, the object where there is one, the field
// and what is wrong, and nothing throws. The cases start from tests/data/tiled/minimal.tmj.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/data/TiledMap.h"
#include "engine/platform/Files.h"

namespace {

using json = nlohmann::json;

// Builds faulty maps in memory or in temporary files, hands them to the parser or the loader, and
// checks that no map comes back and that the error text holds the expected pieces. The table cases
// each change a fresh copy of the minimal map, or bring their own raw text, and run through one
// parameterised test. The packed cases compress text with zlib, write it to disk and load it, so
// they also cover reading and inflating. The last test loads the unchanged minimal map, without
// which the failures in the table would prove little.
std::string Fixture(const std::string& name) {
  return std::string(TIDELARK_TEST_DIR) + "/data/tiled/" + name;
}

json Minimal() {
  // Read and parsed once, then returned by value, so a case can change its map without touching
  // the next one's.
  static const json base = json::parse(eng::ReadFileText(Fixture("minimal.tmj")).value_or("{}"));
  return base;
}

// Layer 0 is the tile layer "Ground" and layer 1 the object layer "Objects". The result refers
// into the given map, so writing to it changes that map.
json& FirstObject(json& map) {
  return map["layers"][1]["objects"][0];
}

// A case has either a change to the minimal map or raw text. Raw text serves where the fault
// cannot be held in a JSON value, such as a cut-off document or the number 1e999; the change is
// then null and is not called.
struct BrokenMap {
  const char* what;
  std::function<void(json&)> change;
  std::vector<std::string> fragments;  // all must appear in the message
  const char* rawText = nullptr;       // used instead of the changed minimal map
};

// googletest finds this overload by the argument's type and prints the description when a case
// fails, instead of the bytes of the struct.
void PrintTo(const BrokenMap& c, std::ostream* out) {
  *out << c.what;
}

// Test names from the case's description: "bad JSON" becomes "bad_JSON".
std::string CaseName(const ::testing::TestParamInfo<BrokenMap>& info) {
  std::string name = info.param.what;
  // googletest accepts only letters, digits and underscores here and wants each name once, so two
  // descriptions that differ just in punctuation would clash. The cast is needed because isalnum
  // is undefined for negative char values.
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

class TiledBroken : public ::testing::TestWithParam<BrokenMap> {};

TEST_P(TiledBroken, GivesOneClearMessage) {
  const BrokenMap& c = GetParam();
  std::string text;
  if (c.rawText) {
    text = c.rawText;
  } else {
    json map = Minimal();
    c.change(map);
    // Indented by one space, so the text spans many lines like a map saved to disk.
    text = map.dump(1);
  }
  // The text is handed over directly; the path supplies the file name for the message and the
  // folder from which relative names such as templates/broken.tj are looked up.
  const std::string path = Fixture("broken.tmj");
  std::string error;
  auto map = eng::ParseTiledMapText(text, path, &error);
  EXPECT_FALSE(map) << c.what;
  // Each piece is searched for on its own, so neither their order nor the words between them are
  // fixed by the test.
  for (const std::string& fragment : c.fragments)
    EXPECT_NE(error.find(fragment), std::string::npos)
        << c.what << ": expected \"" << fragment << "\" in: " << error;
}

// nlohmann makes an object of a braced list whose items are all pairs starting with a string, so
// this is one object with three members.
json Prop(const char* name, const char* type, json value) {
  return {{"name", name}, {"type", type}, {"value", value}};
}

// Ground is 2 x 2 tiles stored row by row, so the case that changes data[2] is reported at column
// 2 % 2 = 0, row 2 / 2 = 1. Descriptions become test names and must stay distinct.
const BrokenMap kBrokenMaps[] = {
    {"bad JSON", nullptr, {"broken.tmj: not valid JSON", "line 1"}, R"({"version": )"},
    {"root not an object", nullptr, {"broken.tmj", "should be an object, not a list"}, "[]"},
    {"missing width",
     [](json& m) { m.erase("width"); },
     {"broken.tmj: field \"width\" is missing"}},
    {"width as text",
     [](json& m) { m["width"] = "2"; },
     {"broken.tmj: field \"width\" should be a whole number, not text"}},
    {"unknown newer version",
     [](json& m) { m["version"] = "1.12"; },
     {"broken.tmj", "format version \"1.12\"", "1.6 to 1.11"}},
    {"old numeric version",
     [](json& m) { m["version"] = 1.5; },
     {"broken.tmj", "Tiled 1.5 or earlier"}},
    {"missing version", [](json& m) { m.erase("version"); }, {"field \"version\" is missing"}},
    {"isometric", [](json& m) { m["orientation"] = "isometric"; }, {"only orthogonal"}},
    {"infinite", [](json& m) { m["infinite"] = true; }, {"infinite map", "untick Infinite"}},
    {"unknown property type",
     [](json& m) { FirstObject(m)["properties"] = {Prop("p", "vector", 1)}; },
     {"broken.tmj: layer \"Objects\", object 1 \"A\": property \"p\" has unknown type \"vector\""}},
    {"int property with a fraction",
     [](json& m) { FirstObject(m)["properties"] = {Prop("hits", "int", 2.5)}; },
     {"object 1 \"A\": property \"hits\" should be a whole number"}},
    {"bool property as text",
     [](json& m) { FirstObject(m)["properties"] = {Prop("on", "bool", "true")}; },
     {"property \"on\" should be true or false, not text"}},
    {"bad colour",
     [](json& m) { FirstObject(m)["properties"] = {Prop("tint", "color", "#12")}; },
     {"property \"tint\" is \"#12\", not a colour"}},
    {"property without value",
     [](json& m) {
       // The outermost braces make the list and the next ones its single property, which has a
       // name and a type but no value.
       FirstObject(m)["properties"] = {{{"name", "x"}, {"type", "int"}}};
     },
     {"property \"x\" has no value"}},
    {"old properties form",
     [](json& m) {
       // With one brace level fewer than the case above, this becomes the object {"speed": 1} and
       // not a list of properties.
       FirstObject(m)["properties"] = {{"speed", 1}};
     },
     {"old name-to-value form"}},
    {"polygon of two points",
     [](json& m) {
       // Both points are well formed, so the count is the only thing wrong.
       FirstObject(m)["polygon"] = {{{"x", 0}, {"y", 0}}, {{"x", 16}, {"y", 0}}};
     },
     {"object 1 \"A\": field \"polygon\" has 2 points; a polygon needs at least 3"}},
    {"polyline of one point",
     [](json& m) {
       FirstObject(m)["polyline"] = {{{"x", 0}, {"y", 0}}};
     },
     {"field \"polyline\" has 1 points"}},
    {"polygon point without y",
     [](json& m) {
       // Three points satisfy the minimum count, so the missing y is what gets reported.
       FirstObject(m)["polygon"] = {{{"x", 0}}, {{"x", 1}}, {{"x", 2}}};
     },
     {"object 1 \"A\": field \"y\" is missing"}},
    {"reference to a missing object",
     [](json& m) { FirstObject(m)["properties"] = {Prop("target", "object", 99)}; },
     {"object 1 \"A\": property \"target\" refers to object 99, which is not in the map"}},
    {"duplicate object id",
     [](json& m) { m["layers"][1]["objects"].push_back(FirstObject(m)); },
     {"object 1 \"A\": field \"id\" is used by another object"}},
    {"object without id",
     [](json& m) { FirstObject(m).erase("id"); },
     {"layer \"Objects\": field \"id\" is missing"}},
    {"object x as text",
     [](json& m) { FirstObject(m)["x"] = "3"; },
     {"object 1 \"A\": field \"x\" should be a number, not text"}},
    {"infinite number",
     nullptr,
     {"broken.tmj: not valid JSON", "1e999"},
     R"({"version":"1.10","type":"map","orientation":"orthogonal","width":1e999})"},
    {"coordinate far outside any level",
     [](json& m) { FirstObject(m)["x"] = 1e12; },
     {"object 1 \"A\": field \"x\" is", "far outside any level"}},
    {"float property beyond a float",
     [](json& m) { FirstObject(m)["properties"] = {Prop("speed", "float", 1e300)}; },
     {"property \"speed\" is", "too large"}},
    {"opacity above one",
     [](json& m) { m["layers"][0]["opacity"] = 2; },
     {"layer \"Ground\": field \"opacity\" should be from 0 to 1"}},
    {"template file missing",
     [](json& m) { FirstObject(m)["template"] = "templates/nothere.tj"; },
     {"object 1: field \"template\" names", "templates/nothere.tj\", which cannot be read"}},
    {"template file broken",
     [](json& m) { FirstObject(m)["template"] = "templates/broken.tj"; },
     {"templates/broken.tj: not valid JSON"}},
    {"external tileset missing",
     [](json& m) {
       // Replaces the embedded tileset with a reference to an outside file; firstgid stays, since
       // its absence is a fault with its own case.
       m["tilesets"][0] = {{"firstgid", 1}, {"source", "missing.tsj"}};
     },
     {"broken.tmj: tileset 1: field \"source\" names", "missing.tsj\", which cannot be read"}},
    {"XML tileset",
     [](json& m) {
       // The message has to point to the .tsj form rather than complain about JSON syntax in an
       // XML file.
       m["tilesets"][0] = {{"firstgid", 1}, {"source", "ground.tsx"}};
     },
     {"an XML tileset", ".tsj"}},
    {"tileset without firstgid",
     [](json& m) { m["tilesets"][0].erase("firstgid"); },
     {"tileset 1: field \"firstgid\" is missing"}},
    {"tile id beyond every tileset",
     [](json& m) { m["layers"][0]["data"][2] = 9; },
     {"layer \"Ground\": tile id 9 at column 0, row 1 belongs to no tileset"}},
    {"tile count does not match size",
     [](json& m) {
       // A 2 x 2 layer needs 4 tiles, so 3 is one short.
       m["layers"][0]["data"] = {1, 0, 0};
     },
     {"layer \"Ground\": field \"data\" has 3 tiles for a layer of 2 x 2"}},
    {"negative tile id",
     [](json& m) { m["layers"][0]["data"][0] = -1; },
     {"each tile id is -1, outside 0 to 4294967295"}},
    {"compressed tile data",
     [](json& m) {
       m["layers"][0]["encoding"] = "base64";
       // The compression field is what makes this case fail: base64 alone is a form the loader
       // takes, and the message recommends it.
       m["layers"][0]["compression"] = "zlib";
       m["layers"][0]["data"] = "eJxjYGBgAAAABAAB";
     },
     {"zlib-compressed", "Base64 (uncompressed)"}},
    {"bad base64",
     [](json& m) {
       m["layers"][0]["encoding"] = "base64";
       // No compression is named, so the decoder itself is reached, and "!" is not in the base64
       // alphabet.
       m["layers"][0]["data"] = "!!!!";
     },
     {"field \"data\" is not valid base64"}},
    {"unknown layer type",
     [](json& m) { m["layers"][0]["type"] = "terrain"; },
     {"layer \"Ground\": field \"type\" is \"terrain\""}},
    {"chunks in a finite map",
     [](json& m) { m["layers"][0]["chunks"] = json::array(); },
     {"chunks"}},
    {"tile object with unknown gid",
     [](json& m) { FirstObject(m)["gid"] = 50; },
     {"object 1 \"A\": field \"gid\" is 50, which belongs to no tileset"}},
    {"groups nested too deeply",
     [](json& m) {
       json layer = m["layers"][0];
       // Each pass wraps the previous result in a new group, so the Ground layer ends up 40 groups
       // deep. A loader that goes down group by group needs a limit, or a deep enough file would
       // exhaust the stack.
       for (int i = 0; i < 40; ++i)
         layer = {{"type", "group"}, {"name", "g"}, {"layers", {layer}}};
       m["layers"] = {layer};
     },
     {"nested too deeply"}},
    {"a tileset file given as the map",
     [](json& m) { m["type"] = "tileset"; },
     {"is a Tiled \"tileset\" file, not a map"}},
};

// The names read like Cases/TiledBroken.GivesOneClearMessage/bad_JSON, which lets a single case be
// run with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, TiledBroken, ::testing::ValuesIn(kBrokenMaps), CaseName);

TEST(TiledBrokenFiles, ErrorsInsideAnExternalTilesetNameThatFile) {
  const std::string path = Fixture("broken-tileset.tmj");
  json map = Minimal();
  // The file is readable JSON but of the wrong kind, so the fault lies in the template file and
  // the message must name that one, not the map that refers to it.
  map["tilesets"][0] = {{"firstgid", 1}, {"source", "templates/egg.tj"}};
  std::string error;
  EXPECT_FALSE(eng::ParseTiledMapText(map.dump(), path, &error));
  EXPECT_NE(error.find("templates/egg.tj: is a Tiled \"template\" file, not a tileset"),
            std::string::npos)
      << error;
}

// Bytes in gzip's format, as the asset build packs a map for the package.
std::string Gzip(const std::string& text) {
  // Zeroed because zlib reads the allocator fields during initialisation, where null selects its
  // own allocator.
  z_stream z{};
  // 15 is the largest window, 32 KiB, and adding 16 asks for a gzip header and trailer in place of
  // zlib's own.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound depends on the settings chosen above, so it comes after the initialisation. The
  // buffer must hold the whole result, since deflate is called just once.
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // Z_STREAM_END means that all input was taken and the trailer written; a buffer too small would
  // give another code.
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // Cuts off the unused tail. Without this, zero bytes would follow the gzip trailer, and the
  // damage test, which counts from the end, would hit the wrong byte.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// In a folder of this process's own: two test runs on one machine must not write each other's file.
std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tidelark-maps-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is returned. An existing file of that name is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A packed map reads as its source: the same map, and for a broken one the same message, line
// numbers included, naming the file the game was given.
TEST(TiledPackedMaps, ReadAsTheirSource) {
  const std::string source = std::string(TIDELARK_SOURCE_ASSETS) + "/levels/1-1.tmj";
  const std::string text = eng::ReadFileText(source).value_or("");
  ASSERT_FALSE(text.empty());
  // The packed map beside a copy of the built tilesets it names.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tidelark-packed-" + std::to_string(::getpid()));
  // Process ids are reused, so a folder left by an earlier run could still be there.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "levels");
  // The map names its tilesets relative to its own folder, so they must sit beside levels just as
  // in the assets.
  std::filesystem::copy(std::string(TIDELARK_BUILT_ASSETS) + "/tilesets", dir / "tilesets",
                        std::filesystem::copy_options::recursive);
  // The packed file keeps the .tmj ending, as does the plain copy below, so the reader has to tell
  // them apart by their bytes and not by name.
  const std::string packed = (dir / "levels/1-1.tmj").string();
  std::ofstream(packed, std::ios::binary) << Gzip(text);
  EXPECT_EQ(eng::ReadAssetText(packed), text);
  std::string error;
  auto fromPacked = eng::LoadTiledMap(packed, &error);
  ASSERT_TRUE(fromPacked) << error;
  // Placed in the same folder so that it resolves the same tilesets as the packed one.
  const std::string plain = (dir / "levels/plain-1-1.tmj").string();
  std::ofstream(plain, std::ios::binary) << text;
  auto fromSource = eng::LoadTiledMap(plain, &error);
  ASSERT_TRUE(fromSource) << error;
  // An assertion and not an expectation, because the loop uses the same index on both lists.
  ASSERT_EQ(fromPacked->layers.size(), fromSource->layers.size());
  for (std::size_t i = 0; i < fromSource->layers.size(); ++i) {
    EXPECT_EQ(fromPacked->layers[i].name, fromSource->layers[i].name);
    EXPECT_EQ(fromPacked->layers[i].tiles.size(), fromSource->layers[i].tiles.size());
    EXPECT_EQ(fromPacked->layers[i].objects.size(), fromSource->layers[i].objects.size());
  }
  std::filesystem::remove_all(dir);

  // A syntax error on the fourth line of a map.
  const std::string broken =
      "{\"type\": \"map\",\n \"version\": \"1.10\",\n \"width\": 4,\n \"height\": ]\n}\n";
  const std::string plainPath = WriteTemp("tidelark-broken.tmj", broken);
  std::string plainError;
  EXPECT_FALSE(eng::LoadTiledMap(plainPath, &plainError));
  // Writes over the plain file under the same name, after its error was taken. With equal paths
  // the two messages can be compared as whole strings.
  const std::string packedPath = WriteTemp("tidelark-broken.tmj", Gzip(broken));
  std::string packedError;
  EXPECT_FALSE(eng::LoadTiledMap(packedPath, &packedError));
  EXPECT_NE(packedError.find("tidelark-broken.tmj: not valid JSON"), std::string::npos)
      << packedError;
  EXPECT_NE(packedError.find("line 4"), std::string::npos) << packedError;
  EXPECT_EQ(packedError, plainError);
  std::filesystem::remove_all(dir);
  std::remove(packedPath.c_str());
}

TEST(TiledPackedMaps, DamagedOnesNameTheFile) {
  const std::string text = Minimal().dump(1);
  const std::string whole = Gzip(text);
  std::string flipped = whole;
  // XOR with a nonzero value is sure to change the byte; the middle of the file lies in the
  // compressed data, away from header and trailer.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);
  std::string badCheck = whole;  // the trailer's CRC of the inflated text
  // A gzip file ends in 4 bytes of CRC and 4 bytes of length, so the sixth byte from the end
  // belongs to the CRC. The data still inflates, and only the check can notice.
  badCheck[badCheck.size() - 6] = static_cast<char>(badCheck[badCheck.size() - 6] ^ 1);
  // The fixed gzip header is 10 bytes long, so the second case has a valid start and no data at
  // all.
  const std::pair<const char*, std::string> cases[] = {
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"header only", whole.substr(0, 10)},
      {"a byte changed", flipped},
      {"wrong checksum", badCheck},
  };
  for (const auto& [what, bytes] : cases) {
    const std::string path = WriteTemp("tidelark-damaged.tmj", bytes);
    EXPECT_FALSE(eng::ReadAssetText(path)) << what;
    std::string error;
    EXPECT_FALSE(eng::LoadTiledMap(path, &error)) << what;
    // Damage is reported as a file that cannot be read, so half-inflated text does not turn up as
    // a puzzling JSON error.
    EXPECT_NE(error.find("tidelark-damaged.tmj: the map file cannot be read"), std::string::npos)
        << what << ": " << error;
    std::remove(path.c_str());
  }
  // What would inflate beyond any map is refused rather than filling the memory.
  const std::string big = Gzip(std::string(1 << 20, ' '));
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(big.data()),
                                            big.size());
  // The limit of 524288 bytes is half the real size and gives no result, while the next line shows
  // that a limit equal to the size is enough. The empty fallback there has size 0, so a refusal
  // would fail the comparison.
  EXPECT_FALSE(eng::InflateGzip(bytes, 1 << 19));
  EXPECT_EQ(eng::InflateGzip(bytes, 1 << 20).value_or("").size(), std::size_t(1) << 20);
}

TEST(TiledBrokenFiles, MinimalMapItselfLoads) {
  std::string error;
  // Uses the same parser and path as the table cases, with the change left out.
  auto map = eng::ParseTiledMapText(Minimal().dump(), Fixture("broken.tmj"), &error);
  ASSERT_TRUE(map) << "the broken cases must fail for their own reason: " << error;
}

}  // namespace
