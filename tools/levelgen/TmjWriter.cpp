/*
 * Streams a Level out as Tiled map JSON text, built by hand in one string stream. WriteTmj emits
 * the map header first and then the layers from back to front: backdrops, the scenery grid, the
 * object groups, and the pit grid if there is one. One counter hands out the layer ids in that
 * order, while the header states the next free ids before any layer is written, so a new kind of
 * layer must be counted there as well.
 */
#include "levelgen/TmjWriter.h"

#include <sstream>

namespace levelgen {
namespace {

// Puts a backslash before each double quote and backslash, so a\b comes out as "a\\b"; other
// characters pass through unchanged.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The classic locale keeps the decimal point a '.', whatever the global locale is, as JSON
// requires. Nine significant digits drop binary noise: 0.1 prints as 0.1, and 1234567890 as
// 1.23456789e+09, which is still a valid JSON number.
std::string Num(double v) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s.precision(9);
  s << v;
  return s.str();
}

void WriteObject(std::ostringstream& out, const MapObject& o) {
  out << "    {\"id\": " << o.id << ", \"name\": " << Quote(o.name)
      << ", \"type\": " << Quote(o.cls) << ", \"x\": " << Num(o.x) << ", \"y\": " << Num(o.y)
      << ", \"width\": " << Num(o.width) << ", \"height\": " << Num(o.height)
      << ", \"rotation\": 0, \"visible\": true";
  if (o.shape == ObjectShape::Point) out << ", \"point\": true";
  // Tiled reads polygon points as offsets from the object's own x and y; they are written here as
  // they stand.
  if (o.shape == ObjectShape::Polygon) {
    out << ", \"polygon\": [";
    for (std::size_t i = 0; i < o.points.size(); ++i)
      out << (i ? ", " : "") << "{\"x\": " << Num(o.points[i].first)
          << ", \"y\": " << Num(o.points[i].second) << "}";
    out << "]";
  }
  if (!o.properties.empty()) {
    out << ",\n     \"properties\": [";
    for (std::size_t i = 0; i < o.properties.size(); ++i) {
      const Property& p = o.properties[i];
      out << (i ? ", " : "") << "{\"name\": " << Quote(p.name) << ", \"type\": " << Quote(p.type);
      if (!p.propertyType.empty()) out << ", \"propertytype\": " << Quote(p.propertyType);
      // The value goes in raw, so p.json must already be valid JSON that fits p.type: a string
      // needs its own quotes and escapes.
      out << ", \"value\": " << p.json << "}";
    }
    out << "]";
  }
  out << "}";
}

}  // namespace

std::string WriteTmj(const Level& level) {
  std::ostringstream out;
  int layerId = 0;
  // Object ids are taken to run from 1 to the object count. For layers, one backdrop, three object
  // layers and no pits use ids 1 to 5, and the sum gives 3 + 1 + 2 = 6 as the next one.
  out << "{\"type\": \"map\", \"version\": \"1.10\", \"tiledversion\": \"1.10.2\",\n"
      << " \"orientation\": \"orthogonal\", \"renderorder\": \"right-down\", \"infinite\": false,\n"
      << " \"width\": " << level.width << ", \"height\": " << level.rows
      << ", \"tilewidth\": 16, \"tileheight\": 16,\n"
      << " \"nextobjectid\": " << level.objects.size() + 1 << ", \"nextlayerid\": "
      << level.objectLayers.size() + level.backdrops.size() + (level.pitTiles.empty() ? 2 : 3)
      << ",\n"
      << " \"properties\": [{\"name\": \"level\", \"type\": \"string\", \"value\": "
      << Quote(level.name) << "}],\n"
      << " \"tilesets\": [{\"firstgid\": 1, \"source\": " << Quote(level.tilesetSource) << "}],\n"
      << " \"layers\": [\n";
  // Needs rows * width entries in row-major order, which is not checked. It closes both the data
  // array and the layer object, so "data" has to be the last key the caller opens.
  auto writeGrid = [&](const std::vector<std::uint32_t>& grid) {
    // One map row per line keeps the file readable and its diffs small.
    for (int r = 0; r < level.rows; ++r) {
      out << (r ? ",\n    " : "\n    ");
      for (int c = 0; c < level.width; ++c)
        out << (c ? "," : "") << grid[std::size_t(r) * std::size_t(level.width) + std::size_t(c)];
    }
    out << "]}";
  };
  int backdropNo = 0;
  for (const Backdrop& b : level.backdrops) {
    // World y grows upward and Tiled's downward, hence the subtraction: with 20 rows and y = 1 the
    // offset is 320 - 80 = 240 pixels. The trailing comma is fine because the tile layer always
    // follows.
    out << "  {\"id\": " << ++layerId << ", \"name\": \"Backdrop " << ++backdropNo
        << "\", \"type\": \"imagelayer\", \"image\": " << Quote(b.image)
        << ", \"offsetx\": " << Num(b.x * 80)
        << ", \"offsety\": " << Num(level.rows * 16 - b.y * 80)
        << ", \"parallaxx\": " << Num(b.parallaxX) << ", \"parallaxy\": " << Num(b.parallaxY)
        << ", \"repeatx\": " << (b.repeatX ? "true" : "false")
        << ", \"repeaty\": false, \"opacity\": 1, \"visible\": true, \"x\": 0, \"y\": 0},\n";
  }
  out << "  {\"id\": " << ++layerId << ", \"name\": \"Tiles\", \"type\": \"tilelayer\", \"x\": 0, "
      << "\"y\": 0, \"width\": " << level.width << ", \"height\": " << level.rows
      << ", \"opacity\": 1, \"visible\": true,\n   \"data\": [";
  writeGrid(level.tiles);
  for (const std::string& layer : level.objectLayers) {
    out << ",\n  {\"id\": " << ++layerId << ", \"name\": " << Quote(layer)
        << ", \"type\": \"objectgroup\", \"draworder\": \"topdown\", \"x\": 0, \"y\": 0, "
        << "\"opacity\": 1, \"visible\": true, \"objects\": [";
    bool first = true;
    // Objects keep their level order within a layer. One whose layer is not listed in objectLayers
    // is not written at all.
    for (const MapObject& o : level.objects) {
      if (o.layer != layer) continue;
      out << (first ? "\n" : ",\n");
      first = false;
      WriteObject(out, o);
    }
    out << "]}";
  }
  if (!level.pitTiles.empty()) {
    // Above every object layer, so it draws in front of the sprites: a fall sinks into the pit.
    out << ",\n  {\"id\": " << ++layerId << ", \"name\": \"Pits\", \"type\": \"tilelayer\", "
        << "\"x\": 0, \"y\": 0, \"width\": " << level.width << ", \"height\": " << level.rows
        << ", \"opacity\": 1, \"visible\": true,\n   \"properties\": [{\"name\": \"collides\", "
        << "\"type\": \"bool\", \"value\": false}],\n   \"data\": [";
    writeGrid(level.pitTiles);
  }
  out << "\n ]}\n";
  return out.str();
}

}  // namespace levelgen
