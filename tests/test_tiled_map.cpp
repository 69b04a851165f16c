// Reading the fixture level tests/data/tiled/level.tmj, saved as Tiled 1.10 does: typed object
// properties, a polygon slope, an object reference, template instances, group layers and an
// external tileset.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/data/TiledMap.h"

namespace {

using eng::TiledLayerKind;
using eng::TiledPropertyType;
using eng::TiledShape;

// Loads one fixture level afresh for each TiledLevel test and compares the resulting map with
// values known from the fixture. The fixture class looks up layers, objects and properties by name
// or id and records a test failure when one is absent, so the tests can chain lookups and read
// values directly. Expected paths are normalised the way the loader's are before they are
// compared. The TiledLoad tests use no shared level: one serves its files from memory through a
// reader callback and the other asks for a file that does not exist.
std::string Fixture(const std::string& name) {
  return std::string(TIDELARK_TEST_DIR) + "/data/tiled/" + name;
}

// Works on the text alone and does not touch the disk: "data/tiled/../art/ground.png" becomes
// "data/art/ground.png".
std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

// GoogleTest builds a new object of this class for each test, so no test sees another's map.
class TiledLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto loaded = eng::LoadTiledMap(Fixture("level.tmj"), &error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests do not run on an
    // empty map.
    ASSERT_TRUE(loaded) << error;
    map = std::move(*loaded);
  }

  // Takes the flattened name with its groups, such as "World/Ground", and returns the first match.
  const eng::TiledLayer& Layer(const std::string& name) const {
    for (const auto& layer : map.layers) {
      if (layer.name == name) return layer;
    }
    // ASSERT macros need a void function, so a missing name is recorded as a non-fatal failure and
    // some layer is still returned. The test then goes on and may report further mismatches that
    // stem from this one.
    ADD_FAILURE() << "no layer " << name;
    return map.layers.front();
  }

  const eng::TiledObject& Object(int id) const {
    const eng::TiledObject* o = map.FindObject(id);
    if (!o) {
      ADD_FAILURE() << "no object " << id;
      return map.layers.front().objects.front();
    }
    return *o;
  }

  // Serves map, layer, tile and object properties as well as the members of a class property,
  // since they share one container type.
  const eng::TiledProperty& Property(const eng::TiledProperties& properties,
                                     const std::string& name) const {
    const eng::TiledProperty* p = eng::FindTiledProperty(properties, name);
    if (!p) {
      ADD_FAILURE() << "no property " << name;
      // Static, because the caller receives a reference that must outlive this call.
      static const eng::TiledProperty kNone;
      return kNone;
    }
    return *p;
  }

  // The lookups above return references into this map, so a test must not change its layers or
  // objects while holding one.
  eng::TiledMap map;
};

TEST_F(TiledLevel, MapSettingsAndProperties) {
  EXPECT_EQ(map.version, "1.10");
  EXPECT_EQ(map.width, 8);
  EXPECT_EQ(map.height, 4);
  EXPECT_EQ(map.tileWidth, 16);
  EXPECT_EQ(map.tileHeight, 16);
  // Fatal, because the next line dereferences the optional.
  ASSERT_TRUE(map.backgroundColor);
  EXPECT_EQ(*map.backgroundColor, (eng::TiledColor{0x5c, 0x94, 0xfc, 255}));

  const auto& gravity = Property(map.properties, "gravity");
  EXPECT_EQ(gravity.type, TiledPropertyType::Float);
  EXPECT_DOUBLE_EQ(gravity.floatValue, -9.8);
  const auto& music = Property(map.properties, "music");
  EXPECT_EQ(music.type, TiledPropertyType::File);
  EXPECT_EQ(music.stringValue, Normal(std::string(TIDELARK_TEST_DIR) + "/data/audio/theme.ogg"))
      << "file properties resolve against the map's folder";
}

TEST_F(TiledLevel, GroupsFlattenInDrawingOrderWithCombinedSettings) {
  std::vector<std::string> names;
  for (const auto& layer : map.layers)
    names.push_back(layer.name);
  // The groups "World" and "World/Deco" get no entry of their own; they survive only as prefixes
  // of the layers inside them.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Sky", "World/Ground", "World/Deco/Vines", "World/Actors"}));

  const auto& sky = Layer("Sky");
  EXPECT_EQ(sky.kind, TiledLayerKind::Image);
  EXPECT_EQ(sky.image, Normal(Fixture("art/sky.png")));
  EXPECT_TRUE(sky.repeatX);
  EXPECT_FALSE(sky.repeatY);
  EXPECT_DOUBLE_EQ(sky.parallaxX, 0.5);
  EXPECT_DOUBLE_EQ(sky.offsetY, -4);

  const auto& ground = Layer("World/Ground");
  // The numbers tell the two rules apart: multiplying the offsets would give 16, and adding the
  // opacities would give 1.
  EXPECT_DOUBLE_EQ(ground.offsetX, 10) << "group offset 8 plus layer offset 2";
  EXPECT_DOUBLE_EQ(ground.opacity, 0.25) << "group 0.5 times layer 0.5";
  EXPECT_DOUBLE_EQ(ground.parallaxX, 0.8);
  EXPECT_TRUE(ground.visible);
  EXPECT_EQ(Property(ground.properties, "zone").stringValue, "beach") << "inherited from group";

  const auto& vines = Layer("World/Deco/Vines");
  EXPECT_FALSE(vines.visible) << "inside a hidden group";
  // The outer group's "beach" reaches Ground, while the nearer value "cave" replaces it here.
  EXPECT_EQ(Property(vines.properties, "zone").stringValue, "cave") << "own property wins";
}

TEST_F(TiledLevel, TileDataWithFlipFlagsFromArrayAndBase64) {
  const auto& ground = Layer("World/Ground");
  // 8 columns by 4 rows. The check is fatal because the rest of the test reads single cells.
  ASSERT_EQ(ground.tiles.size(), 32u);
  // At takes the column first, then the row, so this is the left end of the bottom row.
  EXPECT_EQ(ground.At(0, 3).gid, 5u);
  EXPECT_TRUE(ground.At(0, 0).Empty());
  // Tiled keeps the flips in the top bits of the stored number. A horizontally flipped tile 5 is
  // 0x80000005, and the loader must split that into gid 5 and a flag.
  const auto& mirrored = ground.At(3, 3);
  EXPECT_EQ(mirrored.gid, 5u);
  EXPECT_TRUE(mirrored.flipHorizontal);
  EXPECT_FALSE(mirrored.flipVertical);
  // Vertical and diagonal together: 0x40000000 + 0x20000000 + 5 = 0x60000005.
  const auto& turned = ground.At(4, 3);
  EXPECT_EQ(turned.gid, 5u);
  EXPECT_FALSE(turned.flipHorizontal);
  EXPECT_TRUE(turned.flipVertical);
  EXPECT_TRUE(turned.flipDiagonal);
  // Column 8 is one past the right edge. Checking only the flat index would let it through, as 0 *
  // 8 + 8 is the first cell of row 1.
  EXPECT_TRUE(ground.At(8, 0).Empty()) << "outside the layer reads as empty";
  EXPECT_TRUE(ground.At(-1, 0).Empty());

  const auto& vines = Layer("World/Deco/Vines");
  EXPECT_EQ(vines.At(1, 1).gid, 1u);
  EXPECT_TRUE(vines.At(1, 1).flipHorizontal);
  // The neighbour of a mirrored tile is not mirrored, so a flag must not carry over from one cell
  // to the next.
  EXPECT_EQ(vines.At(2, 1).gid, 3u);
  EXPECT_FALSE(vines.At(2, 1).flipHorizontal);
}

TEST_F(TiledLevel, GidsResolveToTilesetAndLocalId) {
  ASSERT_EQ(map.tilesets.size(), 2u);
  const auto& ground = map.tilesets[1];
  EXPECT_EQ(ground.name, "ground");
  EXPECT_EQ(ground.source, Normal(Fixture("ground.tsj")));
  EXPECT_EQ(ground.image, Normal(Fixture("../art/ground.png")))
      << "an external tileset's image resolves against the tileset file";

  struct Case {
    // May still carry flip bits, which ResolveGid has to strip before it looks for a tileset.
    std::uint32_t raw;
    const char* tileset;  // null: resolves to nothing
    int local;
  };
  // "markers" covers gids 1 to 4 and "ground" 5 to 12, so the cases sit on both ends of each
  // range. 0 is the empty cell and 13 is one past the end. 0x80000006 loses its flip bit and gives
  // 6 - 5 = 1.
  const Case cases[] = {{0, nullptr, 0},           {1, "markers", 0}, {4, "markers", 3},
                        {5, "ground", 0},          {12, "ground", 7}, {13, nullptr, 0},
                        {0x80000006u, "ground", 1}};
  for (const Case& c : cases) {
    auto resolved = map.ResolveGid(c.raw);
    if (!c.tileset) {
      EXPECT_FALSE(resolved) << "gid " << c.raw;
      continue;
    }
    ASSERT_TRUE(resolved) << "gid " << c.raw;
    EXPECT_EQ(resolved->tileset->name, c.tileset) << "gid " << c.raw;
    EXPECT_EQ(resolved->localId, c.local) << "gid " << c.raw;
  }
  // Resolving strips the flip bit from the number but keeps it as a flag in the result.
  EXPECT_TRUE(map.ResolveGid(0x80000006u)->tile.flipHorizontal);

  int x = 0, y = 0;
  // Takes a local id, not a gid. Tile 5 is in column 1 of row 1, as the sheet has 4 columns, so
  // both coordinates come to 19.
  ASSERT_TRUE(ground.TileImageOrigin(5, &x, &y));
  EXPECT_EQ(x, 1 + 1 * (16 + 2)) << "margin plus column times tile and spacing";
  EXPECT_EQ(y, 1 + 1 * (16 + 2));
  // The 8 tiles have local ids 0 to 7, so 8 is the first one refused.
  EXPECT_FALSE(ground.TileImageOrigin(8, &x, &y));
}

TEST_F(TiledLevel, PerTilePropertiesCollisionAndAnimation) {
  const auto& ground = map.tilesets[1];
  // Looks up by local id, so tile 1 here is gid 6 in the map.
  const eng::TiledTileInfo* slope = ground.FindTile(1);
  ASSERT_NE(slope, nullptr);
  EXPECT_EQ(slope->type, "Slope");
  EXPECT_EQ(Property(slope->properties, "surface").stringValue, "ice");
  ASSERT_EQ(slope->collision.size(), 1u);
  EXPECT_EQ(slope->collision[0].shape, TiledShape::Polygon);
  EXPECT_EQ(slope->collision[0].points.size(), 3u);

  const eng::TiledTileInfo* animated = ground.FindTile(2);
  ASSERT_NE(animated, nullptr);
  ASSERT_EQ(animated->animation.size(), 2u);
  // Animation frames also name their tiles by local id within the same tileset.
  EXPECT_EQ(animated->animation[1].tileId, 3);
  EXPECT_EQ(animated->animation[1].durationMs, 150);
  // A tile with nothing extra recorded gives null, not an empty record, so callers must check
  // before using the result.
  EXPECT_EQ(ground.FindTile(0), nullptr);

  // A lost property might also read as false; the lookup in Property reports that case separately.
  EXPECT_FALSE(Property(map.tilesets[0].FindTile(0)->properties, "solid").boolValue);
}

TEST_F(TiledLevel, ObjectPropertiesKeepTheirDeclaredTypes) {
  const auto& snail = Object(1);
  EXPECT_EQ(snail.name, "Snail");
  EXPECT_EQ(snail.type, "Snail");
  EXPECT_EQ(snail.shape, TiledShape::Rectangle);
  EXPECT_DOUBLE_EQ(snail.x, 32);
  EXPECT_DOUBLE_EQ(snail.width, 16);

  struct Case {
    const char* name;
    TiledPropertyType type;
  };
  // "Enemy.value" is one flat name with a dot in it, not a member of a class property.
  const Case cases[] = {{"speed", TiledPropertyType::Float},
                        {"hits", TiledPropertyType::Int},
                        {"facingLeft", TiledPropertyType::Bool},
                        {"tint", TiledPropertyType::Color},
                        {"Enemy.value", TiledPropertyType::Int}};
  for (const Case& c : cases)
    EXPECT_EQ(Property(snail.properties, c.name).type, c.type) << c.name;
  // Each declared type has its own value field, so the type decides which field may be read.
  EXPECT_DOUBLE_EQ(Property(snail.properties, "speed").floatValue, 0.75);
  EXPECT_EQ(Property(snail.properties, "hits").intValue, 2);
  EXPECT_TRUE(Property(snail.properties, "facingLeft").boolValue);
  // Alpha comes first in the text but last in TiledColor: #80ff8000 gives red ff, green 80, blue
  // 00 and alpha 80.
  EXPECT_EQ(Property(snail.properties, "tint").colorValue, (eng::TiledColor{0xff, 0x80, 0, 0x80}))
      << "Tiled writes #AARRGGBB";
  EXPECT_EQ(Property(snail.properties, "Enemy.value").intValue, 200);
}

TEST_F(TiledLevel, ObjectReferenceAndClassProperty) {
  const auto& lift = Object(3);
  const auto& target = Property(lift.properties, "MovingPlatform.target");
  EXPECT_EQ(target.type, TiledPropertyType::Object);
  // An object property holds the id of its target in intValue, and the reference is followed by
  // looking that id up in the map.
  const eng::TiledObject* end = map.FindObject(int(target.intValue));
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->name, "LiftEnd");
  EXPECT_EQ(end->shape, TiledShape::Point);

  // A class property carries no single value; its fields are in members, each with its own type.
  const auto& path = Property(lift.properties, "path");
  EXPECT_EQ(path.type, TiledPropertyType::Class);
  EXPECT_EQ(path.propertyType, "PlatformPath");
  const auto& speed = Property(path.members, "speed");
  EXPECT_EQ(speed.type, TiledPropertyType::Float);
  EXPECT_DOUBLE_EQ(speed.floatValue, 1.5);
  EXPECT_EQ(Property(path.members, "cyclic").type, TiledPropertyType::Bool);
  EXPECT_EQ(Property(path.members, "label").stringValue, "lift");
  // Class properties nest, so "offset" inside "path" has members of its own.
  const auto& offset = Property(path.members, "offset");
  EXPECT_EQ(offset.type, TiledPropertyType::Class);
  EXPECT_DOUBLE_EQ(Property(offset.members, "y").floatValue, 2.5);
  EXPECT_EQ(Property(offset.members, "x").type, TiledPropertyType::Int);
}

TEST_F(TiledLevel, TemplateInstanceOverridesOnlyWhatItSets) {
  const auto& egg = Object(5);
  EXPECT_EQ(egg.templatePath, Normal(Fixture("templates/egg.tj")));
  EXPECT_EQ(egg.name, "Egg") << "from the template";
  EXPECT_EQ(egg.type, "Egg");
  EXPECT_DOUBLE_EQ(egg.x, 80) << "the instance's own position";
  EXPECT_DOUBLE_EQ(egg.width, 16) << "from the template";
  // Properties merge one by one by name: setting "content" on the instance leaves the template's
  // "score" in place.
  EXPECT_EQ(Property(egg.properties, "content").stringValue, "hammer") << "overridden";
  EXPECT_EQ(Property(egg.properties, "score").intValue, 50) << "inherited";
  EXPECT_EQ(Property(egg.properties, "crackSound").stringValue,
            Normal(std::string(TIDELARK_TEST_DIR) + "/data/audio/crack.wav"))
      << "a template's file property resolves against the template";

  // The template numbers its tile 3 in its own reference to ground.tsj (first id 1); the map
  // has ground.tsj from 5, so the same tile is 7 here.
  EXPECT_EQ(egg.shape, TiledShape::Tile);
  // 3 - 1 = 2 is the local id and 5 + 2 = 7 the map's gid, which ResolveGid turns back into 2
  // below.
  EXPECT_EQ(egg.tile.gid, 7u);
  auto resolved = map.ResolveGid(egg.tile.gid);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->tileset->name, "ground");
  EXPECT_EQ(resolved->localId, 2);

  const auto& spike = Object(6);
  EXPECT_EQ(spike.type, "Hazard");
  EXPECT_EQ(spike.shape, TiledShape::Polygon);
  EXPECT_EQ(spike.points.size(), 3u);
  EXPECT_DOUBLE_EQ(spike.rotation, 90);
}

TEST_F(TiledLevel, ShapesTileObjectsAndClassSpelledAsInTiled19) {
  const auto& flag = Object(7);
  EXPECT_EQ(flag.shape, TiledShape::Tile);
  // A tile object's gid uses the same flip bits as tile data, so 0x80000002 reads as gid 2,
  // flipped.
  EXPECT_EQ(flag.tile.gid, 2u);
  EXPECT_TRUE(flag.tile.flipHorizontal);

  const auto& bubble = Object(8);
  EXPECT_EQ(bubble.shape, TiledShape::Ellipse);
  EXPECT_EQ(bubble.type, "Bubble") << "\"class\" is read where \"type\" is absent";
}

TEST(TiledLoad, ReaderHookServesMapAndTilesetFromMemory) {
  std::map<std::string, std::string> files = {
      {"pack/levels/a.tmj",
       R"({"height":1,"infinite":false,"layers":[{"data":[2],"height":1,"name":"G",
           "type":"tilelayer","width":1}],"orientation":"orthogonal","tileheight":16,
           "tilesets":[{"firstgid":1,"source":"../tiles/t.tsj"}],"tilewidth":16,
           "type":"map","version":"1.10","width":1})"},
      {"pack/tiles/t.tsj",
       R"({"columns":2,"image":"t.png","tilecount":2,"tileheight":16,"tilewidth":16,
           "type":"tileset","version":"1.10"})"}};
  std::vector<std::string> asked;
  // Names must match the map's keys exactly, so the loader has to ask for "pack/tiles/t.tsj" and
  // not "pack/levels/../tiles/t.tsj". An empty optional stands for a file that cannot be read.
  auto reader = [&](const std::string& path) -> std::optional<std::string> {
    asked.push_back(path);
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
  std::string error;
  auto map = eng::LoadTiledMap("pack/levels/a.tmj", &error, reader);
  ASSERT_TRUE(map) << error;
  // Checks both order and count: the map first, then its tileset, each once. The tileset's image
  // is not requested, only its path is worked out.
  EXPECT_EQ(asked, (std::vector<std::string>{"pack/levels/a.tmj", "pack/tiles/t.tsj"}));
  EXPECT_EQ(map->tilesets[0].image, "pack/tiles/t.png");
  // The single cell holds gid 2 and the tileset starts at 1, so the local id is 2 - 1 = 1.
  EXPECT_EQ(map->ResolveGid(map->layers[0].At(0, 0).gid)->localId, 1);
}

// A file that cannot be opened must fail through the same empty result and message as a broken
// one.
TEST(TiledLoad, MissingMapFileNamesIt) {
  std::string error;
  EXPECT_FALSE(eng::LoadTiledMap(Fixture("no-such-level.tmj"), &error));
  EXPECT_NE(error.find("no-such-level.tmj"), std::string::npos) << error;
}

}  // namespace
