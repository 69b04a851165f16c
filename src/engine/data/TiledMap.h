#pragma once
// Reads level maps saved by the Tiled editor in its JSON formats (.tmj maps, .tsj tilesets,
// .tj/.tx object templates) into plain records. It knows nothing of scenes: the level loader turns
// these records into objects. docs/levels.md tells a level designer how to make a map for it.
//
// What is read:
// - map format versions 1.6 to 1.11 (the "version" string Tiled writes), orthogonal and finite
//   maps only (infinite maps with chunks are refused with a message saying how to fix them);
// - tile layers with data as a JSON array of GIDs or as uncompressed base64; compressed data
//   (zlib, gzip, zstd) is refused with a message naming the setting to change;
// - object, image and group layers; groups are flattened in drawing order, their names joined
//   with "/" and their visibility, opacity, offset and parallax combined into each child;
// - objects of every shape, with templates merged under the instance's own fields as Tiled does;
// - custom properties in the array form, keeping their declared type;
// - embedded and external tilesets, with per-tile properties and collision shapes.
//
// No function here throws or crashes on broken input: it returns nothing and one message that names
// the file, the layer and object where relevant, the field and what is wrong.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderDevice.h"

namespace eng {

enum class TiledPropertyType { String, Int, Float, Bool, Color, File, Object, Class };
const char* TiledPropertyTypeName(TiledPropertyType type);

struct TiledColor {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const TiledColor&) const = default;
};

// One custom property. Only the value member that matches `type` is meaningful.
struct TiledProperty {
  std::string name;
  TiledPropertyType type = TiledPropertyType::String;
  // The custom type a class or enum property was declared with in the Tiled project ("" if none).
  // Enum values arrive as String or Int, as Tiled saves them.
  std::string propertyType;
  std::string stringValue;    // String; File as a path resolved against the file that declared it
  std::int64_t intValue = 0;  // Int; Object: the referenced object's id, 0 for "no object"
  double floatValue = 0;      // Float
  bool boolValue = false;     // Bool
  TiledColor colorValue;      // Color; an unset colour ("" in the file) reads as all zero
  // Class: the members Tiled saved (it leaves out members still at their default). Tiled writes
  // member values without their types, so a member's type is read from its JSON value: true/false
  // is Bool, a whole number Int, another number Float, text String, a nested object Class.
  std::vector<TiledProperty> members;
};
using TiledProperties = std::vector<TiledProperty>;

// The property of that name, or null.
const TiledProperty* FindTiledProperty(const TiledProperties& properties, std::string_view name);

// A tile reference with Tiled's flip bits taken out of the GID.
struct TiledTile {
  std::uint32_t gid = 0;  // 0 is an empty cell
  bool flipHorizontal = false;
  bool flipVertical = false;
  bool flipDiagonal = false;  // swaps x and y; with the other two it makes the 90° rotations
  bool rotateHexagonal120 = false;
  bool Empty() const { return gid == 0; }
};
// Splits the four flag bits Tiled keeps in the top of a GID from the tile id.
TiledTile DecodeTiledGid(std::uint32_t rawGid);

struct TiledPoint {
  double x = 0;
  double y = 0;
};

enum class TiledShape { Rectangle, Ellipse, Point, Polygon, Polyline, Tile, Text };

struct TiledObject {
  int id = 0;
  std::string name;
  std::string type;  // the object's class: "type" in the file, or "class" in maps of Tiled 1.9
  // In map pixels, y down. For a tile object (x, y) is its bottom-left corner; for every other
  // shape it is the top-left corner (or the point). Rotation is in degrees, clockwise on screen,
  // around (x, y).
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double rotation = 0;
  bool visible = true;
  TiledShape shape = TiledShape::Rectangle;
  std::vector<TiledPoint> points;  // Polygon and Polyline, relative to (x, y), in pixels
  TiledTile tile;                  // Tile objects
  std::string text;                // Text objects
  std::string templatePath;        // the template it was made from, resolved; "" if none
  TiledProperties properties;      // the template's merged under the instance's own
};

enum class TiledLayerKind { Tile, Object, Image };

struct TiledLayer {
  TiledLayerKind kind = TiledLayerKind::Tile;
  int id = 0;
  std::string name;       // "Group/Sub/Layer" for a layer inside groups
  std::string className;  // "class" of the layer (Tiled 1.9 and later), "" if none
  // Combined with the enclosing groups: visible only if every group is, opacity and parallax
  // multiplied, offsets added.
  bool visible = true;
  double opacity = 1;
  double offsetX = 0;
  double offsetY = 0;
  double parallaxX = 1;
  double parallaxY = 1;
  TiledProperties properties;  // the layer's own over those of its groups

  // Tile layers: width × height cells, row by row from the top-left.
  int width = 0;
  int height = 0;
  std::vector<TiledTile> tiles;
  // The cell there; an empty cell outside the layer.
  const TiledTile& At(int column, int row) const;

  // Object layers.
  std::vector<TiledObject> objects;

  // Image layers.
  std::string image;  // resolved path, "" for an image layer without image
  bool repeatX = false;
  bool repeatY = false;
};

struct TiledAnimationFrame {
  int tileId = 0;
  int durationMs = 0;
};

// What a tileset says about one of its tiles beyond its place in the image.
struct TiledTileInfo {
  int id = 0;  // local id
  std::string type;
  TiledProperties properties;
  std::vector<TiledObject> collision;  // shapes relative to the tile's top-left, in pixels
  std::vector<TiledAnimationFrame> animation;
  // Collection-of-images tilesets give each tile its own image (resolved path).
  std::string image;
  int imageWidth = 0;
  int imageHeight = 0;
};

struct TiledTileset {
  std::uint32_t firstGid = 1;
  std::string name;
  std::string className;
  std::string source;  // the external .tsj it came from, resolved; "" if embedded
  int tileWidth = 0;
  int tileHeight = 0;
  int tileCount = 0;
  int columns = 0;  // 0 for a collection of images
  int margin = 0;
  int spacing = 0;
  std::string image;  // resolved; "" for a collection of images
  int imageWidth = 0;
  int imageHeight = 0;
  int tileOffsetX = 0;
  int tileOffsetY = 0;
  std::string objectAlignment = "unspecified";
  TiledProperties properties;
  std::vector<TiledTileInfo> tiles;  // sorted by id

  const TiledTileInfo* FindTile(int localId) const;
  // Top-left pixel of a tile in the tileset image; false for a collection or an id out of range.
  bool TileImageOrigin(int localId, int* x, int* y) const;
};

struct TiledResolvedTile {
  const TiledTileset* tileset = nullptr;
  int localId = 0;
  TiledTile tile;  // gid and flips
};

struct TiledMap {
  std::string path;  // the file it was read from
  std::string version;
  std::string tiledVersion;
  std::string className;
  int width = 0;  // in tiles
  int height = 0;
  int tileWidth = 0;  // in pixels
  int tileHeight = 0;
  std::optional<TiledColor> backgroundColor;
  TiledProperties properties;
  std::vector<TiledTileset> tilesets;  // sorted by first GID
  std::vector<TiledLayer> layers;      // in drawing order, groups flattened

  double PixelWidth() const { return double(width) * tileWidth; }
  double PixelHeight() const { return double(height) * tileHeight; }
  // The tileset, local id and flips of a GID as stored in the file (flags included); nothing for
  // 0 or a GID that belongs to no tileset.
  std::optional<TiledResolvedTile> ResolveGid(std::uint32_t rawGid) const;
  // An object of any object layer by id, or null.
  const TiledObject* FindObject(int id) const;
};

// Where map, tileset and template files come from. The default reads the file system; the level
// loader can read from the app package instead. Returns nothing when the file cannot be read.
using TiledFileReader = std::function<std::optional<std::string>(const std::string& path)>;

// Reads a map and the tilesets and templates it names. On failure returns nothing and sets `error`.
std::optional<TiledMap> LoadTiledMap(const std::string& path, std::string* error,
                                     const TiledFileReader& reader = {});
// Parses map text as if read from `mapPath`, which names it in messages and anchors relative paths.
std::optional<TiledMap> ParseTiledMapText(std::string_view text, const std::string& mapPath,
                                          std::string* error, const TiledFileReader& reader = {});

// Map pixels to world units. Tiled's y grows downward and the world's grows upward, so y is flipped
// about the map's bottom edge: the bottom-left corner of the map is the world origin and the map
// spans (0, 0) to (width, height) in world units. Art is drawn at 80 pixels per unit.
struct TiledToWorld {
  float pixelsPerUnit = kArtPixelsPerUnit;
  double mapPixelHeight = 0;

  TiledToWorld() = default;
  TiledToWorld(const TiledMap& map, float pixelsPerUnitIn)
      : pixelsPerUnit(pixelsPerUnitIn), mapPixelHeight(map.PixelHeight()) {}

  // A point of the map.
  Vec2 Point(double px, double py) const;
  // A length or size: scaled, never flipped.
  Vec2 Size(double pw, double ph) const;
  // Tiled's clockwise degrees as the world's counter-clockwise degrees.
  float Rotation(double tiledDegrees) const { return float(-tiledDegrees); }

  // The object's (x, y) in the world: its top-left corner, or bottom-left for tile objects.
  Vec2 Position(const TiledObject& object) const;
  // The centre of its rectangle (with rotation) for rectangles, ellipses, tiles and text; the
  // point itself for points; the centroid of the vertices for polygons and polylines.
  Vec2 Center(const TiledObject& object) const;
  // Polygon or polyline vertices in the world, with the object's rotation applied.
  std::vector<Vec2> WorldPoints(const TiledObject& object) const;
  // The same vertices relative to Position(object), for a body placed there.
  std::vector<Vec2> LocalPoints(const TiledObject& object) const;
};

}  // namespace eng
