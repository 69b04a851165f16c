#pragma once
// A level's layout source (a list of segments walked from left to right) and the kit it names
// (which templates its objects are made from), turned into the columns and objects of a map.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "levelgen/VitalityBudget.h"

namespace levelgen {

// A fault in a layout or kit file, reported as "file:line: message" so an editor can jump to it.
class LayoutError : public std::runtime_error {
 public:
  LayoutError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}
};

// "key=value" or "key:type=value" from a kit line; the value may hold {variables} and @role
// references, resolved when an object is placed.
struct PropertyRule {
  std::string name;
  // "" infers: true/false bool, whole number int, decimal float, else string. "vec" is a pair
  // "X,Y" written as a class property with members x and y.
  std::string type;
  std::string value;
};

// A moving platform's waypoints, relative to the object, in world units.
using Path = std::vector<std::pair<double, double>>;

// "path=X,Y;X,Y;..." (at least two points, no point twice in a row) and "size=W,H" (both above
// 0), as a kit line or a placement gives them; a fault names `file` and `line`.
Path ParsePath(const std::string& file, int line, const std::string& text);
std::pair<double, double> ParseSize(const std::string& file, int line, const std::string& text);

struct TemplateSpec {
  std::string cls;  // "-" is a plain object: the shape alone makes its collider
  std::vector<PropertyRule> properties;
  double lift = 0;  // default height of the object's origin above the ground, world units
  Path path;        // default waypoints; empty: the template's own
  double width = 0, height = 0;  // above 0: a rectangle this big, not a point
  int line = 0;
};

struct FruitSpec {
  std::string role;  // the template role this fruit is placed with
  int vitality = 0;  // what one piece adds while the meter is at 15 or below
};

// A Tiled image layer behind the level: `x`, `y` is its top-left corner in world units as the
// map places it; with a parallax factor of 0 it is relative to the view's centre.
struct Backdrop {
  std::string image;  // written into the map, relative to the map
  double parallaxX = 1, parallaxY = 1;
  double x = 0, y = 0;
  bool repeatX = false;
};

struct Kit {
  std::string file;
  std::string tilesetSource;   // written into the map, relative to the map
  std::string artFolder;       // the tile art, read for the tile ids
  int rows = 32;               // map height in tiles
  double targetHeight = 0.6;   // camera target above the guide track
  double playerLift = 0.25;    // player origin above the ground at a start point
  bool tileColliders = false;  // the tileset makes painted ground solid: no boxes for flat ground
  double minLength = 120, maxLength = 240;
  // A boss level is a walk to the arena: its own bounds, from the start to the boss.
  double minBossLength = 20, maxBossLength = 240;
  BudgetRules budget;
  std::map<std::string, TemplateSpec> templates;
  std::map<std::string, FruitSpec> fruits;
  std::map<std::string, int> obstacles;  // role: the vitality a walker loses running into one
  std::vector<std::string> globals;      // roles placed once in every level
  std::vector<Backdrop> backdrops;       // drawn first to last, behind the tiles
  // "pit-art TOP FILL [GLOW]": what lies at the bottom of every pit (lava, water), painted over
  // its Borders strip (GLOW in the row above) on a layer of its own in front of the sprites, so a
  // fall sinks into it.
  std::string pitTop, pitFill, pitGlow;
  int pitLine = 0;
};

Kit ParseKit(const std::string& text, const std::string& file);

struct SourceLine {
  int line = 0;
  std::vector<std::string> words;
};

struct LayoutSource {
  std::string file;
  std::string name;
  Kit kit;
  std::vector<SourceLine> lines;
};

// Reads a layout; `include FILE` lines load the kit relative to the layout's folder.
LayoutSource ParseLayout(const std::string& text, const std::string& file);

enum class ColumnShape { Gap, Flat, Up45, Down45, UpSteep, DownSteep };

// One 16-pixel column of terrain. `top` counts filled tiles from the map bottom (0 for a gap).
struct Column {
  ColumnShape shape = ColumnShape::Gap;
  int top = 0;
  bool ice = false;
  // Surface height in tiles at the column's left and right edges.
  double LeftSurface() const;
  double RightSurface() const;
};

enum class ObjectShape { Rectangle, Point, Polygon };

struct Property {
  std::string name;
  std::string type;          // Tiled property type
  std::string json;          // the value as a JSON literal
  std::string propertyType;  // a class property's custom type, e.g. "Vec2"
};

// One Tiled object, in map pixels (y down from the top of the map).
struct MapObject {
  int id = 0;
  std::string layer;
  std::string role;
  std::string name;
  std::string cls;
  ObjectShape shape = ObjectShape::Point;
  double x = 0, y = 0, width = 0, height = 0;
  std::vector<std::pair<double, double>> points;
  std::vector<Property> properties;
};

// Local tile ids of the tileset by frame name; a frame taller than one tile has one id per row.
struct TileIds {
  std::map<std::string, std::vector<std::uint32_t>> frames;
  std::map<std::string, int> across;  // cells per row; a frame not listed is one cell wide
  std::uint32_t Id(const std::string& frame, int row = 0) const;
};

// The frames of every .sprite file of an art folder, in the order the tileset lays them out.
TileIds LoadTileIds(const std::string& artFolder);

struct Level {
  std::string name;
  int width = 0;
  int rows = 0;
  std::string tilesetSource;
  std::vector<Backdrop> backdrops;
  std::vector<Column> columns;
  std::vector<std::uint32_t> tiles;     // rows * width global ids, row 0 at the top; 0 is empty
  std::vector<std::uint32_t> pitTiles;  // the same grid for the pits' art; empty without it
  std::vector<MapObject> objects;
  std::vector<std::string> objectLayers;
  double startX = 0, exitX = 0;
  std::vector<BudgetResult> budgets;  // from the start, then from each checkpoint
};

Level BuildLevel(const LayoutSource& source, const TileIds& tiles);

}  // namespace levelgen
