/*
 * Turns a text layout and its kit into a level with painted tiles, map objects, a camera track and
 * vitality runs, or throws an error naming the file and line. ParseLayout loads the kit through
 * ParseKit and merely stores the other lines; BuildLevel hands them to Builder, which interprets
 * them. The first pass moves a cursor right, laying ground columns and recording placements. Later
 * passes check the shape, paint tiles and create objects from kit templates; the last two link
 * objects and test the food. The passes share member state, so their order in Build matters.
 */
#include "levelgen/LevelLayout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <tuple>

namespace levelgen {
namespace {

namespace fs = std::filesystem;

// Layouts give lengths in world units while columns and heights are counted in tiles. With 16
// pixels to 0.2 units, one unit is 80 pixels, which is the factor PxX and PxY use.
constexpr double kTileUnits = 0.2;  // one 16-pixel tile in world units
constexpr int kTilePixels = 16;
constexpr int kMinGround = 3;        // tiles under the lowest ground, room for the pit's Borders
constexpr int kMaxStepUp = 3;        // 0.6: a running jump rises 0.7
constexpr double kWalkOffUnits = 6;  // the cleared player walks on at 1.5 u/s for 4 s

// The caller passes the file and line that asked for this path, so a missing kit is reported at
// the include line that names it and not at the file that could not be opened.
std::string ReadText(const std::string& path, const std::string& from, int line) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LayoutError(from, line, "cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every line returned has at least one word, so callers read words[0] unchecked. Blank and comment
// lines are dropped but still counted, which keeps the numbers in error messages equal to those in
// an editor. Splitting at whitespace also removes a trailing carriage return.
std::vector<SourceLine> SplitLines(const std::string& text) {
  std::vector<SourceLine> out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The cut is made wherever the character stands, even inside a word, so no value in a kit or
    // layout can contain a '#'.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    SourceLine l{number, {}};
    for (std::string w; words >> w;)
      l.words.push_back(w);
    if (!l.words.empty()) out.push_back(std::move(l));
  }
  return out;
}

// Accepts a word only when all of it is one finite number: "1.5" passes, "1.5x" and "" do not. The
// classic locale keeps the point as decimal separator on every machine. A false return may still
// have written to out, so callers should not count on its old value.
bool ParseNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  std::istringstream in(word);
  in.imbue(std::locale::classic());
  in >> out;
  return in && in.peek() == std::char_traits<char>::eof() && std::isfinite(out);
}

// Reads word i of a line as a number. An index past the end is a normal case, not a misuse: it
// gives the "needs ..." message without the "not ..." part, so callers need not check the word
// count first.
double Number(const std::string& file, const SourceLine& l, std::size_t i, const char* what) {
  double v = 0;
  if (i >= l.words.size() || !ParseNumber(l.words[i], v))
    throw LayoutError(file, l.line,
                      "\"" + l.words[0] + "\" needs " + what +
                          (i < l.words.size() ? ", not \"" + l.words[i] + "\"" : ""));
  return v;
}

// A length or height in whole tiles: the map is a grid of 0.2-unit tiles.
int Tiles(const std::string& file, int line, double units, const std::string& what) {
  // The division is rarely exact in binary: 0.6 / 0.2 comes out just below 3. Rounding first and
  // allowing a 1e-6 difference accepts it as 3 tiles, while 0.5 gives 2.5 and is refused.
  const double tiles = units / kTileUnits;
  const double whole = std::round(tiles);
  if (std::abs(tiles - whole) > 1e-6)
    throw LayoutError(file, line,
                      what + " " + std::to_string(units) + " is not a whole number of tiles (0.2)");
  return int(whole);
}

// Splits "name:type=value" at the first '=', so the value may itself hold '=' or ':'. For example
// "speed:float=2" gives name speed, type float and value 2. Without a colon the type stays empty,
// and ResolveReferences works it out from the value.
PropertyRule ParseProperty(const std::string& file, int line, const std::string& word) {
  const auto eq = word.find('=');
  if (eq == std::string::npos || eq == 0)
    throw LayoutError(file, line, "expected key=value, got \"" + word + "\"");
  PropertyRule p;
  p.name = word.substr(0, eq);
  p.value = word.substr(eq + 1);
  if (auto colon = p.name.find(':'); colon != std::string::npos) {
    p.type = p.name.substr(colon + 1);
    p.name.erase(colon);
    static const char* kTypes[] = {"string", "int", "float", "bool", "object", "vec"};
    if (std::find(std::begin(kTypes), std::end(kTypes), p.type) == std::end(kTypes))
      throw LayoutError(file, line, "unknown property type \"" + p.type + "\" in \"" + word + "\"");
  }
  return p;
}

// Returns one part more than there are separators, so empty text gives one empty part and "1,2;"
// gives "1,2" and "". ParsePair then refuses the empty part, which is how a stray separator in a
// path is caught.
std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == by)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// "X,Y": two numbers, as a waypoint, a size or a vec property holds them.
std::pair<double, double> ParsePair(const std::string& file, int line, const std::string& text,
                                    const std::string& what) {
  const std::vector<std::string> parts = Split(text, ',');
  std::pair<double, double> v;
  if (parts.size() != 2 || !ParseNumber(parts[0], v.first) || !ParseNumber(parts[1], v.second))
    throw LayoutError(file, line, what + " should be two numbers X,Y, not \"" + text + "\"");
  return v;
}

// Produces a JSON string literal. Values come from words split at whitespace, so no newline or tab
// arrives here; a quote or backslash would break the literal and is escaped.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// Reads "X,Y;X,Y;..." as offsets from the object. Two equal neighbours are refused because the leg
// between them has no length. Only neighbours are compared, so a path may pass through the same
// point twice, as "0,0;2,0;0,0" does.
Path ParsePath(const std::string& file, int line, const std::string& text) {
  Path path;
  for (const std::string& point : Split(text, ';'))
    path.push_back(ParsePair(file, line, point, "path point \"" + point + "\""));
  if (path.size() < 2)
    throw LayoutError(
        file, line, "path=" + text + " needs at least two points X,Y;X,Y (relative to the object)");
  for (std::size_t i = 1; i < path.size(); ++i)
    if (path[i] == path[i - 1])
      throw LayoutError(file, line,
                        "path=" + text + ": point " + std::to_string(i + 1) +
                            " is the point before it again; a platform needs somewhere to go");
  return path;
}

// Both sides must be above 0. Placement relies on this, since a width of 0 there means that the
// layout gave no size and the kit's applies.
std::pair<double, double> ParseSize(const std::string& file, int line, const std::string& text) {
  const auto size = ParsePair(file, line, text, "size");
  if (size.first <= 0 || size.second <= 0)
    throw LayoutError(file, line, "size=" + text + ": a width and a height above 0");
  return size;
}

// Reads the kit line by line, each line being a head word and its settings. Order matters in one
// case: fruit, milk and obstacle lines name a template role that must already stand above them. A
// second template line for the same role replaces the first.
Kit ParseKit(const std::string& text, const std::string& file) {
  Kit kit;
  kit.file = file;
  const fs::path folder = fs::path(file).parent_path();
  for (const SourceLine& l : SplitLines(text)) {
    const std::string& head = l.words[0];
    // Fetches a required word and names what is missing when the line is too short. It returns a
    // copy, so the result can be kept or moved.
    auto word = [&](std::size_t i, const char* what) {
      if (i >= l.words.size()) throw LayoutError(file, l.line, "\"" + head + "\" needs " + what);
      return l.words[i];
    };
    if (head == "tileset") {
      kit.tilesetSource = word(1, "the tileset path written into maps");
    } else if (head == "art") {
      // The art folder is resolved against the kit's own folder because it is read from here. The
      // tileset path above is stored untouched, since it is written into the maps as it stands.
      kit.artFolder = (folder / word(1, "the tile art folder")).lexically_normal().string();
    } else if (head == "rows") {
      kit.rows = int(Number(file, l, 1, "a map height in tiles"));
      if (kit.rows < 16 || kit.rows > 200)
        throw LayoutError(file, l.line, "rows should be 16 to 200 tiles");
    } else if (head == "target-height") {
      kit.targetHeight = Number(file, l, 1, "a height in world units");
    } else if (head == "pit-art") {
      kit.pitTop = word(1, "the tile art frame of a pit's surface and then of what is below it");
      kit.pitFill = word(2, "the tile art frame of a pit's surface and then of what is below it");
      if (l.words.size() > 3) kit.pitGlow = l.words[3];
      // Frame names are not checked here, because the tile ids are not known yet. The line number
      // is kept so that PaintTiles can point back to this line when a frame turns out not to
      // exist.
      kit.pitLine = l.line;
    } else if (head == "tile-colliders") {
      kit.tileColliders = true;
    } else if (head == "player-lift") {
      kit.playerLift = Number(file, l, 1, "a height in world units");
    } else if (head == "length") {
      kit.minLength = Number(file, l, 1, "the shortest level in world units");
      kit.maxLength = Number(file, l, 2, "the longest level in world units");
    } else if (head == "boss-length") {
      kit.minBossLength = Number(file, l, 1, "the shortest walk to a boss in world units");
      kit.maxBossLength = Number(file, l, 2, "the longest walk to a boss in world units");
    } else if (head == "vitality") {
      // Settings come in pairs, so the index moves by two: "start 10 walk 1.5" sets two fields. A
      // last key without its number fails inside Number, and settings that are not named keep the
      // values they had.
      for (std::size_t i = 1; i < l.words.size(); i += 2) {
        const std::string& key = l.words[i];
        const double v = Number(file, l, i + 1, "a number after each setting");
        if (key == "start")
          kit.budget.start = int(v);
        else if (key == "drain")
          kit.budget.drainSeconds = v;
        else if (key == "walk")
          kit.budget.walkSpeed = v;
        else if (key == "cap")
          kit.budget.refillCap = int(v);
        else if (key == "full")
          kit.budget.full = int(v);
        else if (key == "floor")
          kit.budget.floor = int(v);
        else
          throw LayoutError(file, l.line, "unknown vitality setting \"" + key + "\"");
      }
      if (kit.budget.drainSeconds <= 0 || kit.budget.walkSpeed <= 0)
        throw LayoutError(file, l.line, "drain and walk must be above 0");
    } else if (head == "template") {
      const std::string role = word(1, "a role name");
      TemplateSpec t;
      t.cls = word(2, "a template class, or - for a plain object");
      t.line = l.line;
      for (std::size_t i = 3; i < l.words.size(); ++i) {
        PropertyRule p = ParseProperty(file, l.line, l.words[i]);
        // The names lift, path and size steer the placing of the object and are held in the spec.
        // All other key=value words become properties written to the map.
        if (p.name == "lift") {
          if (!ParseNumber(p.value, t.lift))
            throw LayoutError(file, l.line, "lift needs a height in world units");
        } else if (p.name == "path") {
          t.path = ParsePath(file, l.line, p.value);
        } else if (p.name == "size") {
          std::tie(t.width, t.height) = ParseSize(file, l.line, p.value);
        } else {
          t.properties.push_back(std::move(p));
        }
      }
      kit.templates[role] = std::move(t);
    } else if (head == "fruit" || head == "milk") {
      const std::string role = word(1, "a template role");
      if (!kit.templates.count(role))
        throw LayoutError(file, l.line, "no template role \"" + role + "\" above this line");
      FruitSpec f{role, 0};
      if (head == "fruit") {
        f.vitality = int(Number(file, l, 2, "the vitality one piece adds"));
      } else {
        // Minus one is a marker and not an amount. AddPlacements turns it into a pickup that adds
        // 0 and has its fill flag set.
        f.vitality = -1;  // fills the meter
      }
      kit.fruits[role] = f;
    } else if (head == "obstacle") {
      // obstacle ROLE N: walking into one costs N vitality; the budget assumes every one is hit.
      const std::string role = word(1, "a template role");
      if (!kit.templates.count(role))
        throw LayoutError(file, l.line, "no template role \"" + role + "\" above this line");
      const int cost = int(Number(file, l, 2, "the vitality running into one costs"));
      if (cost < 1) throw LayoutError(file, l.line, "an obstacle costs at least 1 vitality");
      // Stored as a positive cost; AddPlacements negates it, so an obstacle enters the same pickup
      // list as the fruit, with a negative amount.
      kit.obstacles[role] = cost;
    } else if (head == "backdrop") {
      // backdrop IMAGE parallax PX PY at X Y [at X Y ...] [repeat]: one image layer per "at".
      const std::string image = word(1, "an image path relative to the map");
      Backdrop b;
      b.image = image;
      std::vector<std::pair<double, double>> spots;
      for (std::size_t i = 2; i < l.words.size(); ++i) {
        const std::string& key = l.words[i];
        if (key == "parallax") {
          b.parallaxX = Number(file, l, i + 1, "two parallax factors");
          b.parallaxY = Number(file, l, i + 2, "two parallax factors");
          i += 2;
        } else if (key == "at") {
          spots.push_back({Number(file, l, i + 1, "a position X Y in world units"),
                           Number(file, l, i + 2, "a position X Y in world units")});
          i += 2;
        } else if (key == "repeat") {
          b.repeatX = true;
        } else {
          throw LayoutError(file, l.line, "unknown backdrop setting \"" + key + "\"");
        }
      }
      // The copies are made only after the whole line has been read, so parallax and repeat apply
      // to each "at", whatever the word order. "at 0 0 at 5 1 repeat" gives two layers that both
      // repeat, and a line without "at" gives one layer at 0 0.
      if (spots.empty()) spots.push_back({0, 0});
      for (auto [x, y] : spots) {
        b.x = x;
        b.y = y;
        kit.backdrops.push_back(b);
      }
    } else if (head == "global") {
      for (std::size_t i = 1; i < l.words.size(); ++i)
        kit.globals.push_back(l.words[i]);
    } else {
      throw LayoutError(file, l.line, "unknown kit line \"" + head + "\"");
    }
  }
  if (kit.tilesetSource.empty()) throw LayoutError(file, 1, "no \"tileset PATH\" line");
  if (kit.artFolder.empty()) throw LayoutError(file, 1, "no \"art FOLDER\" line");
  return kit;
}

// Handles only the include and name lines, and keeps every other line for Builder in its original
// order. The kit must come before the first segment. The level name defaults to the file name
// without its extension, so "forest.txt" becomes "forest".
LayoutSource ParseLayout(const std::string& text, const std::string& file) {
  LayoutSource src;
  src.file = file;
  src.name = fs::path(file).stem().string();
  bool haveKit = false;
  for (SourceLine& l : SplitLines(text)) {
    if (l.words[0] == "include") {
      if (l.words.size() != 2) throw LayoutError(file, l.line, "\"include\" needs one kit file");
      const std::string path = (fs::path(file).parent_path() / l.words[1]).string();
      // The kit path is relative to the layout's folder. A further include replaces the whole kit
      // and does not merge with it, and the new kit then holds for the earlier lines too, as they
      // are interpreted only in BuildLevel.
      src.kit = ParseKit(ReadText(path, file, l.line), path);
      haveKit = true;
    } else if (l.words[0] == "name") {
      if (l.words.size() != 2) throw LayoutError(file, l.line, "\"name\" needs one level name");
      src.name = l.words[1];
    } else {
      if (!haveKit)
        throw LayoutError(file, l.line, "a layout starts with \"include KIT\" before any segment");
      src.lines.push_back(std::move(l));
    }
  }
  if (!haveKit) throw LayoutError(file, 1, "no \"include KIT\" line");
  return src;
}

// The top of a column is its higher edge, so a rising slope starts below it. An Up45 column with
// top 5 runs from 4 on the left to 5 on the right, and an UpSteep one from 3 to 5. Together with
// RightSurface this tells whether neighbouring columns meet without a step.
double Column::LeftSurface() const {
  switch (shape) {
    case ColumnShape::Up45:
      return top - 1;
    case ColumnShape::UpSteep:
      return top - 2;
    default:
      return top;
  }
}

double Column::RightSurface() const {
  switch (shape) {
    case ColumnShape::Down45:
      return top - 1;
    case ColumnShape::DownSteep:
      return top - 2;
    default:
      return top;
  }
}

// Gives the zero-based id of the leftmost tile in one row of a frame, counting rows from the top.
// Cells in the map store this id plus 1, because 0 there means empty.
std::uint32_t TileIds::Id(const std::string& frame, int row) const {
  auto it = frames.find(frame);
  if (it == frames.end() || row >= int(it->second.size()))
    throw std::runtime_error("the tile art has no frame \"" + frame + "\"" +
                             (row ? " with " + std::to_string(row + 1) + " tile rows" : ""));
  return it->second[std::size_t(row)];
}

// Numbers the tiles by repeating the tileset builder's walk over the same sprite files. The ids
// are right only while both agree on file order, frame order and rounding, so a change on one side
// must be made on the other.
TileIds LoadTileIds(const std::string& artFolder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(artFolder, ec))
    if (entry.path().extension() == ".sprite") files.push_back(entry.path());
  if (ec || files.empty()) throw std::runtime_error(artFolder + ": no .sprite files");
  // Directory iteration has no defined order, so without the sort the ids could differ from one
  // machine to the next.
  std::sort(files.begin(), files.end());
  // Each frame takes ceil(w/16) x ceil(h/16) cells, row by row, in file and frame order, as the
  // tileset builder lays them out.
  TileIds ids;
  std::uint32_t next = 0;
  for (const fs::path& f : files) {
    std::string name;
    int width = 0, height = 0;
    bool inGrid = false;
    // Closes the frame being read and gives it its ids. A frame 40 pixels wide and 32 high takes 3
    // by 2 cells: starting at 0, its rows begin at 0 and 3, and the next frame starts at 6. With
    // no frame open it does nothing, which covers the call at the first "frame" line.
    auto finish = [&] {
      if (name.empty()) return;
      const int across = (width + kTilePixels - 1) / kTilePixels;
      const int down = (height + kTilePixels - 1) / kTilePixels;
      auto& rows = ids.frames[name];
      ids.across[name] = across;
      for (int y = 0; y < down; ++y) {
        rows.push_back(next);
        next += std::uint32_t(across);
      }
      name.clear();
    };
    std::istringstream in(ReadText(f.string(), artFolder, 0));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const bool blank = line.find_first_not_of(" \t") == std::string::npos;
      if (line.rfind("frame ", 0) == 0) {
        finish();
        name = line.substr(6);
        name.erase(name.find_last_not_of(" \t") + 1);
        width = height = 0;
        inGrid = true;
      } else if (blank) {
        inGrid = false;
      } else if (inGrid && line.find(' ') == std::string::npos && line[0] != '#') {
        width = std::max(width, int(line.size()));
        ++height;
      }
    }
    // No "frame" line follows the last frame of a file, so it is closed here.
    finish();
  }
  return ids;
}

namespace {

enum class PlacementKind { Template, Platform, Prop, Start, Checkpoint, Exit, Wall, Boss };

// One thing to place, recorded while the ground is still being laid. Objects are made from it
// later, when the columns, the track and the start slots are complete.
struct Placement {
  int line = 0;
  PlacementKind kind = PlacementKind::Template;
  std::string role;
  double x = 0;                                          // tiles
  // NaN stands for "not given", because 0 is a valid height. Templates then use the kit's lift and
  // props stand on the ground, while a platform without a height is refused.
  double at = std::numeric_limits<double>::quiet_NaN();  // units above the ground
  int width = 0;                                         // tiles, platforms
  int number = 0;                                        // checkpoints
  Path path;                                             // empty: the kit's
  double sizeW = 0, sizeH = 0;                           // a zone's, units; 0: the kit's
  std::vector<PropertyRule> extra;
};

// Builds one level from one layout. It keeps references to the source and the tile ids, which must
// outlive it, and Build moves the result out, so each Builder serves for one call.
class Builder {
 public:
  Builder(const LayoutSource& src, const TileIds& tiles) : src_(src), kit_(src.kit), ids_(tiles) {}

  // Runs the passes in the order their data needs. Painting needs the final width, placements need
  // the track made with the terrain, and references can be resolved only when every object exists.
  // The budget comes last, as it uses the pickups gathered from the placements.
  Level Build() {
    level_.name = src_.name;
    level_.rows = kit_.rows;
    level_.tilesetSource = kit_.tilesetSource;
    level_.backdrops = kit_.backdrops;
    level_.objectLayers = {"Ground", "Zones", "Track", "Items", "Flow"};
    // Minus one means that no height has been set yet, which NeedHeight checks before a segment
    // uses the cursor.
    height_ = -1;
    for (const SourceLine& l : src_.lines)
      Command(l);
    if (level_.columns.empty()) Fail(0, "the layout has no ground");
    level_.width = int(level_.columns.size());
    // This also fills in startX and exitX and makes sure that every placement lies within the
    // columns. The passes after it index by placement position without checking again.
    CheckShape();
    PaintTiles();
    AddTerrainObjects();
    AddPlacements();
    ResolveReferences();
    CheckBudget();
    return std::move(level_);
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw LayoutError(src_.file, line, message);
  }

  int Length(const SourceLine& l, std::size_t i) const {
    const int n =
        Tiles(src_.file, l.line, Number(src_.file, l, i, "a length in world units"), "length");
    if (n <= 0) Fail(l.line, "\"" + l.words[0] + "\" needs a length above 0");
    return n;
  }

  void NeedHeight(const SourceLine& l) {
    if (height_ < 0) Fail(l.line, "set the starting ground with \"height H\" first");
  }

  // Appends n columns and moves the height cursor by step for each. Rising from 3 with step 1, two
  // columns get tops 4 and 5; falling from 5 with step -1 they get 5 and 4, because top is the
  // higher edge either way. The cursor ends at 5 and 3, where the next segment begins.
  void AddColumns(int n, ColumnShape shape, bool ice, int step) {
    for (int j = 0; j < n; ++j) {
      Column c;
      c.shape = shape;
      c.ice = ice;
      c.top = height_ + (step >= 0 ? step * (j + 1) : step * j);
      if (shape == ColumnShape::Flat || shape == ColumnShape::Gap) c.top = height_;
      // A gap has surface 0, so the columns beside it see a bare side at every height. The cursor
      // keeps its value, and the ground after the gap goes on at the old level.
      if (shape == ColumnShape::Gap) c.top = 0;
      level_.columns.push_back(c);
    }
    height_ += step * n;
  }

  void Command(const SourceLine& l) {
    const std::string& w = l.words[0];
    const std::string second = l.words.size() > 1 ? l.words[1] : "";
    if (w == "height") {
      if (!level_.columns.empty()) Fail(l.line, "\"height\" sets the first ground; later use step");
      height_ = Tiles(src_.file, l.line, Number(src_.file, l, 1, "a height"), "height");
      if (height_ < kMinGround) Fail(l.line, "the ground must be at least 0.6 high");
      // With the lower limit this gives a range: a map of 40 rows accepts a starting height of 3
      // to 24 tiles.
      if (height_ > kit_.rows - 16) Fail(l.line, "the ground leaves no room for the view above");
    } else if (w == "ground" || w == "ice") {
      NeedHeight(l);
      AddColumns(Length(l, 1), ColumnShape::Flat, w == "ice", 0);
    } else if (w == "gap") {
      NeedHeight(l);
      AddColumns(Length(l, 1), ColumnShape::Gap, false, 0);
    } else if (w == "up" || w == "down") {
      NeedHeight(l);
      const int n = Length(l, 1);
      AddColumns(n, w == "up" ? ColumnShape::Up45 : ColumnShape::Down45, false, w == "up" ? 1 : -1);
    } else if (w == "steep" && (second == "up" || second == "down")) {
      NeedHeight(l);
      const int n = Length(l, 2);
      AddColumns(n, second == "up" ? ColumnShape::UpSteep : ColumnShape::DownSteep, false,
                 second == "up" ? 2 : -2);
    } else if (w == "step" && (second == "up" || second == "down")) {
      NeedHeight(l);
      const int n = Length(l, 2);
      if (second == "up" && n > kMaxStepUp)
        Fail(l.line, "a step up higher than 0.6 cannot be jumped");
      // A step adds no columns. It only moves the cursor, so the next segment starts at the new
      // height and a vertical edge appears between the two.
      height_ += second == "up" ? n : -n;
    } else if (w == "platform") {
      // Word 1 is the length, so the shared words start at index 2. The reference returned by
      // Place points into placements_ and holds only until the next placement is added.
      Placement& p = Place(l, PlacementKind::Platform, "platform", 2);
      p.width = Length(l, 1);
      if (std::isnan(p.at)) Fail(l.line, "\"platform L at H\" needs its height");
    } else if (w == "fruit" || w == "place") {
      if (second.empty() || !kit_.templates.count(second))
        Fail(l.line, "\"" + w + "\" needs a template role of the kit, not \"" + second + "\"");
      if (w == "fruit" && !kit_.fruits.count(second))
        Fail(l.line, "\"" + second + "\" is not a fruit of the kit");
      Place(l, PlacementKind::Template, second, 2);
    } else if (w == "prop") {
      // Scenery painted from a tile frame, standing on the ground: no collider, no object.
      if (second.rfind("prop_", 0) != 0 || !ids_.frames.count(second))
        Fail(l.line, "\"prop\" needs a prop_ frame of the tile art, not \"" + second + "\"");
      Place(l, PlacementKind::Prop, second, 2);
    } else if (w == "start") {
      Place(l, PlacementKind::Start, "player", 1);
    } else if (w == "checkpoint") {
      const int n = int(Number(src_.file, l, 1, "a checkpoint number: 2, 3 or 4"));
      if (n < 2 || n > 4) Fail(l.line, "checkpoints 2, 3 and 4 have start slots; use one of them");
      // Each number maps to one start slot in AddPlacements, so a second checkpoint with the same
      // number would overwrite the slot of the first.
      for (const Placement& p : placements_)
        if (p.kind == PlacementKind::Checkpoint && p.number == n)
          Fail(l.line,
               "checkpoint " + std::to_string(n) + " is already at line " + std::to_string(p.line));
      Placement& p = Place(l, PlacementKind::Checkpoint, "checkpoint", 2);
      p.number = n;
    } else if (w == "exit") {
      Place(l, PlacementKind::Exit, "exit", 1);
    } else if (w == "wall") {
      Place(l, PlacementKind::Wall, "wall", 1);
    } else if (w == "boss") {
      if (second.empty() || !kit_.templates.count(second))
        Fail(l.line, "\"boss\" needs a template role of the kit, not \"" + second + "\"");
      Place(l, PlacementKind::Boss, second, 2);
    } else {
      Fail(l.line, "unknown segment \"" + w + "\"");
    }
  }

  // Reads "+D", "at H", "xN", "every S", "hidden" and key=value from word `first` on; a row of N
  // copies is N placements.
  Placement& Place(const SourceLine& l, PlacementKind kind, const std::string& role,
                   std::size_t first) {
    NeedHeight(l);
    Placement p;
    p.line = l.line;
    p.kind = kind;
    p.role = role;
    // The position is the end of the ground laid so far, so a placement without an offset stands
    // where the next segment will begin. "+D" moves it on from there, which may be over ground
    // that a later line supplies; CheckShape tests the result once all columns exist.
    p.x = double(level_.columns.size());
    int count = 1;
    double every = 0.4;
    for (std::size_t i = first; i < l.words.size(); ++i) {
      const std::string& w = l.words[i];
      double v = 0;
      if (w[0] == '+' && ParseNumber(w.substr(1), v)) {
        p.x += v / kTileUnits;
      } else if (w == "at") {
        p.at = Number(src_.file, l, ++i, "a height after \"at\"");
      } else if (w == "every") {
        every = Number(src_.file, l, ++i, "a spacing after \"every\"");
      } else if (w[0] == 'x' && ParseNumber(w.substr(1), v) && v >= 1) {
        // Only the count is taken here, so "every" may come before or after it. With "x3 every
        // 0.6" the copies stand 0, 3 and 6 tiles from the first; without "every" they are 2 tiles
        // apart.
        count = int(v);
      } else if (w == "hidden") {
        auto hidden = kit_.templates.find("hidden");
        if (hidden == kit_.templates.end())
          Fail(l.line, "the kit has no \"template hidden - key=value\" line saying what hides");
        // "hidden" is shorthand: the properties of the kit's template of that name are added to
        // this placement, where they override equal names of its own template.
        for (const PropertyRule& s : hidden->second.properties)
          p.extra.push_back(s);
      } else if (w.rfind("path=", 0) == 0 || w.rfind("size=", 0) == 0) {
        if (kind != PlacementKind::Template && kind != PlacementKind::Boss)
          Fail(l.line, "\"" + w.substr(0, 4) + "=\" goes on a \"place\" of a kit template");
        // Both prefixes are five characters long, so the same offset removes either. They are
        // tested before the general key=value case, which would otherwise write them into the map
        // as properties.
        if (w[0] == 'p')
          p.path = ParsePath(src_.file, l.line, w.substr(5));
        else
          std::tie(p.sizeW, p.sizeH) = ParseSize(src_.file, l.line, w.substr(5));
      } else if (w.find('=') != std::string::npos) {
        p.extra.push_back(ParseProperty(src_.file, l.line, w));
      } else if ((kind == PlacementKind::Platform || kind == PlacementKind::Prop) && i == 1) {
        continue;  // the platform's length
      } else if (kind == PlacementKind::Checkpoint && i == 1) {
        continue;  // the checkpoint's number
      } else {
        Fail(l.line, "unexpected \"" + w + "\"");
      }
    }
    if (kind != PlacementKind::Template && kind != PlacementKind::Prop && count != 1)
      Fail(l.line, "only templates and props come in rows");
    for (int k = 0; k < count; ++k) {
      placements_.push_back(p);
      p.x += every / kTileUnits;
    }
    if (count == 1) return placements_.back();
    // For a row this is the first copy. Callers that set a field on the result use kinds that
    // cannot come in rows, so no copy is left without its value.
    return placements_[placements_.size() - std::size_t(count)];
  }

  // Ground height in tiles at x (tiles); over a gap, the ground before it.
  double GroundAt(double x) const {
    int c = std::clamp(int(std::floor(x)), 0, int(level_.columns.size()) - 1);
    while (c > 0 && level_.columns[std::size_t(c)].shape == ColumnShape::Gap)
      --c;
    const Column& col = level_.columns[std::size_t(c)];
    if (col.shape == ColumnShape::Gap) return kMinGround;
    // After stepping back from a gap, x lies at least one column past c, so the fraction is
    // clamped to 1 and the result is the right edge of the last ground. On solid ground it
    // interpolates: halfway along an Up45 column with top 5 the height is 4.5.
    const double f = std::clamp(x - c, 0.0, 1.0);
    return col.LeftSurface() + (col.RightSurface() - col.LeftSurface()) * f;
  }

  void CheckShape() {
    const auto& cols = level_.columns;
    for (const Column& c : cols)
      if (c.shape != ColumnShape::Gap && c.top < kMinGround)
        Fail(0, "the ground goes below 0.6 somewhere; raise it");
    int starts = 0, exits = 0, bosses = 0;
    for (const Placement& p : placements_) {
      if (p.x < 0 || p.x >= double(cols.size()))
        Fail(p.line, "this is placed beyond the end of the ground");
      if (p.kind == PlacementKind::Start) {
        ++starts;
        level_.startX = p.x * kTileUnits;
      }
      if (p.kind == PlacementKind::Boss) {
        ++bosses;
        // A boss fills the place of the exit in the length check and the vitality budget, so both
        // kinds of level share exitX and exitLine_.
        level_.exitX = p.x * kTileUnits;
        exitLine_ = p.line;
      }
      if (p.kind == PlacementKind::Exit) {
        ++exits;
        level_.exitX = p.x * kTileUnits;
        exitLine_ = p.line;
      }
    }
    if (starts != 1) Fail(0, "a level needs exactly one \"start\"");
    // A boss level ends with the boss's defeat instead of an exit.
    if (exits + bosses != 1) Fail(0, "a level needs exactly one \"exit\" or one \"boss\"");
    const double length = level_.exitX - level_.startX;
    const double shortest = bosses ? kit_.minBossLength : kit_.minLength;
    const double longest = bosses ? kit_.maxBossLength : kit_.maxLength;
    if (length < shortest || length > longest) {
      std::ostringstream m;
      m << "the " << (bosses ? "boss" : "exit") << " is " << length
        << " units from the start; a level is " << shortest << " to " << longest;
      Fail(exitLine_, m.str());
    }
    if (bosses) {
      for (const Placement& p : placements_)
        if (p.kind == PlacementKind::Start && cols[std::size_t(p.x)].shape == ColumnShape::Gap)
          Fail(p.line, "the start is over a gap");
      // The checks below concern the walk after an exit, which a boss level does not have. The
      // start check stands above because of this early return.
      return;
    }
    // The cleared player walks on after the exit; it must not fall before the level ends.
    const int from = int(level_.exitX / kTileUnits);
    // Six units are 30 tiles, and the exit's own column makes 31. If the map ends earlier the
    // range is cut short, which the test below takes as too little ground unless a wall stops the
    // player first.
    const int to = std::min(int(cols.size()), from + int(kWalkOffUnits / kTileUnits) + 1);
    double wallAt = 1e9;
    for (const Placement& p : placements_)
      if (p.kind == PlacementKind::Wall && p.x >= from) wallAt = std::min(wallAt, p.x);
    if (to - from <= int(kWalkOffUnits / kTileUnits) && wallAt > cols.size())
      Fail(exitLine_, "the level needs 6 units of ground after the exit, or a wall");
    // Only the columns the player can still reach count, so a gap behind the wall is allowed.
    for (int c = from; c < to && c < wallAt; ++c)
      if (cols[std::size_t(c)].shape == ColumnShape::Gap)
        Fail(exitLine_, "a gap within 6 units after the exit: the cleared player walks into it");
    for (const Placement& p : placements_)
      if (p.kind == PlacementKind::Start && cols[std::size_t(p.x)].shape == ColumnShape::Gap)
        Fail(p.line, "the start is over a gap");
  }

  // Writes one tile at column c and height k, where k counts from 1 at the bottom while the grid
  // stores its top row first. In a map of 40 rows, k = 1 lands in row 39. Heights outside the map
  // are ignored, but the column is not checked.
  void Paint(int c, int k, const std::string& frame, int row = 0,
             std::vector<std::uint32_t>* grid = nullptr) {
    if (k < 1 || k > level_.rows) return;
    const std::size_t i = std::size_t(level_.rows - k) * std::size_t(level_.width) + std::size_t(c);
    (grid ? *grid : level_.tiles)[i] = 1 + ids_.Id(frame, row);
  }

  void PaintTiles() {
    const auto& cols = level_.columns;
    // Zero marks an empty cell, and the checks on platforms and props look for it. Pit art goes to
    // a grid of its own, so these checks do not see it and a platform may cross a pit.
    level_.tiles.assign(std::size_t(level_.rows) * std::size_t(level_.width), 0);
    if (!kit_.pitTop.empty())
      level_.pitTiles.assign(std::size_t(level_.rows) * std::size_t(level_.width), 0);
    for (int c = 0; c < level_.width; ++c) {
      const Column& col = cols[std::size_t(c)];
      if (col.shape == ColumnShape::Gap) {
        // The pit's art covers its Borders strip (the lowest two rows): its surface is where a
        // fall ends.
        if (!kit_.pitTop.empty()) {
          try {
            Paint(c, 2, kit_.pitTop, 0, &level_.pitTiles);
            Paint(c, 1, kit_.pitFill, 0, &level_.pitTiles);
            if (!kit_.pitGlow.empty()) Paint(c, 3, kit_.pitGlow, 0, &level_.pitTiles);
          } catch (const std::runtime_error& e) {
            // A wrong frame name shows up only when the first gap is painted, so the error is
            // turned back into one that names the kit and its pit-art line.
            throw LayoutError(kit_.file, kit_.pitLine, std::string("pit-art: ") + e.what());
          }
        }
        continue;
      }
      // A side is bare at height k where the neighbour's surface is below k.
      const double left = c > 0 ? cols[std::size_t(c - 1)].RightSurface() : 1e9;
      // The map's outer edges count as endlessly high neighbours, so no bare side is drawn there.
      const double right = c + 1 < level_.width ? cols[std::size_t(c + 1)].LeftSurface() : 1e9;
      // Picks the tile for the body below the surface. With top 6 beside ground of height 4 on the
      // left, height 5 gets ground_left and height 4 ground_fill. The left side wins when both are
      // bare, and the two tiles under an icy surface are ice whatever the neighbours.
      auto fill = [&](int k) {
        if (col.ice && k >= col.top - 2) return "ice_fill";
        if (left < k) return "ground_left";
        if (right < k) return "ground_right";
        return "ground_fill";
      };
      int below = col.top;  // highest tile still to fill
      switch (col.shape) {
        case ColumnShape::Flat:
          if (col.ice)
            Paint(c, col.top, "ice_top");
          else if (left < col.top)
            Paint(c, col.top, "ground_top_left");
          else if (right < col.top)
            Paint(c, col.top, "ground_top_right");
          else
            Paint(c, col.top, "ground_top");
          below = col.top - 1;
          break;
        case ColumnShape::Up45:
        case ColumnShape::Down45:
          Paint(c, col.top, col.shape == ColumnShape::Up45 ? "slope45_up" : "slope45_down");
          below = col.top - 1;
          break;
        case ColumnShape::UpSteep:
        case ColumnShape::DownSteep: {
          // The steep frames are two tiles high, as the slope climbs two tiles within one column.
          // Row 0 goes at the top and row 1 below it, so filling starts two tiles down.
          const char* f = col.shape == ColumnShape::UpSteep ? "slope_steep_up" : "slope_steep_down";
          Paint(c, col.top, f, 0);
          Paint(c, col.top - 1, f, 1);
          below = col.top - 2;
          break;
        }
        case ColumnShape::Gap:
          break;
      }
      for (int k = below; k >= 1; --k)
        Paint(c, k, fill(k));
    }
  }

  // Ids run from 1 in creation order and are what references store. The returned reference points
  // into a growing vector, so finish with it before creating the next object.
  MapObject& NewObject(const std::string& layer, const std::string& role, const std::string& name) {
    MapObject o;
    o.id = int(level_.objects.size()) + 1;
    o.layer = layer;
    o.role = role;
    o.name = name;
    level_.objects.push_back(std::move(o));
    return level_.objects.back();
  }

  // An object made from a kit role: its class, and its properties with {variables} filled in.
  MapObject& TemplateObject(const std::string& layer, const std::string& role, int line,
                            const std::map<std::string, std::string>& vars,
                            const std::vector<PropertyRule>& extra = {}) {
    auto it = kit_.templates.find(role);
    if (it == kit_.templates.end())
      Fail(line, "the kit has no \"template " + role + " CLASS\" line");
    MapObject& o = NewObject(layer, role, "");
    if (it->second.cls != "-") o.cls = it->second.cls;
    // Starts from the template's properties and lets the placement's own replace those of equal
    // name, type included. As new ones join the same list, the last of several equal extras wins.
    std::vector<PropertyRule> props = it->second.properties;
    for (const PropertyRule& e : extra) {
      auto same = std::find_if(props.begin(), props.end(),
                               [&](const PropertyRule& p) { return p.name == e.name; });
      if (same != props.end())
        *same = e;
      else
        props.push_back(e);
    }
    // A property whose name holds {slot} is written once per start slot of the level, with that
    // slot's {slot} and {targetY}: the checkpoint manager's lists get exactly the slots in use.
    std::vector<PropertyRule> expanded;
    for (const PropertyRule& p : props) {
      if (p.name.find("{slot}") == std::string::npos) {
        expanded.push_back(p);
        continue;
      }
      // The loop covers the slots recorded so far, so objects that rely on such properties must be
      // made after the slots. With none recorded, the property is left out.
      for (auto& [slot, targetY] : slotTargetY_) {
        PropertyRule one = p;
        const std::map<std::string, std::string> slotVars = {{"slot", std::to_string(slot)},
                                                             {"targetY", Fmt(targetY)}};
        for (std::string* text : {&one.name, &one.value})
          for (auto& [key, value] : slotVars) {
            const std::string token = "{" + key + "}";
            // Searching again from the start ends because the inserted values are numbers and
            // contain no braces.
            for (auto at = text->find(token); at != std::string::npos; at = text->find(token))
              text->replace(at, token.size(), value);
          }
        expanded.push_back(std::move(one));
      }
    }
    for (PropertyRule p : expanded) {
      for (auto& [key, value] : vars) {
        const std::string token = "{" + key + "}";
        for (auto at = p.value.find(token); at != std::string::npos; at = p.value.find(token))
          p.value.replace(at, token.size(), value);
      }
      // A brace that is still there means a variable this kind of object does not offer, and
      // stopping here keeps the raw text out of the map.
      if (p.value.find('{') != std::string::npos)
        Fail(line, "property " + p.name + "=" + p.value + " names an unknown {variable}");
      if (p.name == "name") {
        o.name = p.value;
        continue;
      }
      // A value may name an object that does not exist yet, so it is only queued. The queue holds
      // the id and not a pointer, because the object vector may move as it grows.
      pendingRefs_.push_back({o.id, line, p});
    }
    return o;
  }

  // All values are in map pixels, with y pointing down and x, y at the top left corner. Point, in
  // contrast, takes world units and converts them.
  void Rect(MapObject& o, double x, double y, double w, double h) {
    o.shape = ObjectShape::Rectangle;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
  }

  // Map pixels from world units (y up from the map bottom).
  double PxX(double units) const { return units * 80; }
  double PxY(double units) const { return level_.rows * kTilePixels - units * 80; }

  void Point(MapObject& o, double xUnits, double yUnits) {
    o.shape = ObjectShape::Point;
    o.x = PxX(xUnits);
    o.y = PxY(yUnits);
  }

  // Walks the columns once and makes one object for each run that forms a single surface, then
  // adds the boundaries and the camera track. The kit must provide the roles borders, ground and
  // track, and the ice roles when there is ice.
  void AddTerrainObjects() {
    const auto& cols = level_.columns;
    const int rows = level_.rows;
    const int n = level_.width;
    int ground = 0, border = 0, zone = 0;
    for (int c = 0; c < n;) {
      const Column& first = cols[std::size_t(c)];
      int end = c + 1;
      // Flat columns join while their top is equal. Slopes join while each starts where the last
      // one ended, so two climbs parted by a step become two objects; adjoining gap columns meet
      // at 0 and form one pit.
      auto continues = [&](const Column& next, const Column& prev) {
        if (next.shape != first.shape || next.ice != first.ice) return false;
        if (first.shape == ColumnShape::Flat) return next.top == first.top;
        return next.LeftSurface() == prev.RightSurface();
      };
      while (end < n && continues(cols[std::size_t(end)], cols[std::size_t(end - 1)]))
        ++end;
      const double x = c * kTilePixels, w = (end - c) * kTilePixels;
      if (first.shape == ColumnShape::Gap) {
        // Below the pit, under the lowest ground, so only a fall reaches it.
        MapObject& b = TemplateObject("Zones", "borders", 0, {});
        b.name = "Borders " + std::to_string(++border);
        Rect(b, x, (rows - 2) * kTilePixels, w, 2 * kTilePixels);
      } else if (first.shape == ColumnShape::Flat) {
        // With tile-colliders set, flat ground gets no box here. Ice zones and slope polygons are
        // still made in either case.
        if (!kit_.tileColliders) {
          MapObject& g = TemplateObject("Ground", first.ice ? "ice" : "ground", 0, {});
          g.name = "Ground " + std::to_string(++ground);
          Rect(g, x, (rows - first.top) * kTilePixels, w, first.top * kTilePixels);
        }
        if (first.ice) {
          // The player's box rides a skin above the ground, so the zone reaches above the ice.
          MapObject& z = TemplateObject("Zones", "icezone", 0, {});
          z.name = "IceZone " + std::to_string(++zone);
          // The zone starts 12 pixels above the surface and is 16 high, so its lowest 4 pixels lie
          // in the ice.
          Rect(z, x, (rows - first.top) * kTilePixels - 12, w, kTilePixels);
        }
      } else {
        MapObject& g =
            TemplateObject("Ground", kit_.templates.count("slope") ? "slope" : "ground", 0, {});
        g.name = "Slope " + std::to_string(++ground);
        g.shape = ObjectShape::Polygon;
        g.x = x;
        g.y = rows * kTilePixels;
        const double left = first.LeftSurface() * kTilePixels;
        const double right = cols[std::size_t(end - 1)].RightSurface() * kTilePixels;
        // The origin is the map's bottom edge and y points down, so heights are negative. A 45
        // degree climb from 3 to 5 tiles over two columns gives (0,0), (32,0), (32,-80), (0,-48).
        // The whole run has one gradient, so four corners are enough.
        g.points = {{0, 0}, {w, 0}, {w, -right}, {0, -left}};
      }
      c = end;
    }
    // One strip under the whole map catches anything that falls past the pits.
    MapObject& floor = TemplateObject("Zones", "borders", 0, {});
    floor.name = "Borders floor";
    Rect(floor, -kTilePixels * 4, rows * kTilePixels, (n + 8) * kTilePixels, kTilePixels);
    // Walls at both ends of the map.
    MapObject& wl = TemplateObject("Ground", "ground", 0, {});
    wl.name = "Wall left";
    Rect(wl, -kTilePixels, 0, kTilePixels, rows * kTilePixels);
    MapObject& wr = TemplateObject("Ground", "ground", 0, {});
    wr.name = "Wall right";
    Rect(wr, n * kTilePixels, 0, kTilePixels, rows * kTilePixels);
    AddTrack();
  }

  // The camera's guide track: the ground line, bridged over gaps and rising or falling at most
  // two tiles a column, so the target's 2-unit ray never loses it and never starts inside it.
  void AddTrack() {
    const auto& cols = level_.columns;
    track_.assign(cols.size(), 0);
    int last = -1;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      // Over a gap the previous height is carried on. A map that opens with a gap has none, so the
      // loop below takes the first solid ground; CheckShape has refused a start over a gap, so
      // there is at least one such column.
      int h = cols[c].shape == ColumnShape::Gap ? last : int(std::floor(cols[c].LeftSurface()));
      if (h < 0) {
        for (std::size_t k = c; k < cols.size() && h < 0; ++k)
          if (cols[k].shape != ColumnShape::Gap) h = cols[k].top;
      }
      // A sudden rise is spread out: ground stepping from 4 to 7 gives the track 4, 6, 7. Later
      // columns catch up because each is limited against the track before it and not against the
      // ground.
      if (last >= 0) h = std::clamp(h, last - 2, last + 2);
      track_[c] = h;
      last = h;
    }
    int piece = 0;
    for (std::size_t c = 0; c < cols.size();) {
      std::size_t end = c + 1;
      // Columns of equal track height share one slab, one tile thick, whose top lies at that
      // height.
      while (end < cols.size() && track_[end] == track_[c])
        ++end;
      MapObject& t = TemplateObject("Track", "track", 0, {});
      t.name = "Track " + std::to_string(++piece);
      Rect(t, double(c) * kTilePixels, (level_.rows - track_[c]) * kTilePixels,
           double(end - c) * kTilePixels, kTilePixels);
      c = end;
    }
  }

  double TrackAt(double xUnits) const {
    const int c = std::clamp(int(xUnits / kTileUnits), 0, int(track_.size()) - 1);
    return track_[std::size_t(c)] * kTileUnits;
  }

  // Formats a float with up to six significant digits and a point in every locale. Whole numbers
  // get ".0", so 3 becomes "3.0" and still reads as a float.
  static std::string Fmt(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s.precision(6);
    s << v;
    std::string out = s.str();
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
  }

  void AddSlot(int slot, double xUnits, int line) {
    const double y = GroundAt(xUnits / kTileUnits) * kTileUnits + kit_.playerLift;
    const double targetY = TrackAt(xUnits) + kit_.targetHeight;
    // Recorded before the slot's object is made, so that its own {slot} properties can already see
    // it.
    slotTargetY_[slot] = targetY;
    MapObject& s = TemplateObject("Flow", "slot" + std::to_string(slot), line,
                                  {{"slot", std::to_string(slot)}, {"targetY", Fmt(targetY)}});
    if (s.name.empty()) s.name = "Start " + std::to_string(slot);
    Point(s, xUnits, y);
  }

  void AddPlacements() {
    // Slots first: the manager's properties may name every slot's height.
    for (const Placement& p : placements_) {
      const double xu = p.x * kTileUnits;
      if (p.kind == PlacementKind::Start) AddSlot(0, xu, p.line);
      // The start owns slot 0, and checkpoints 2 to 4 take slots 1 to 3. A kit needs a slot
      // template only for the numbers its levels use.
      if (p.kind == PlacementKind::Checkpoint) AddSlot(p.number - 1, xu, p.line);
    }
    std::map<std::string, std::string> globalVars;
    // Gives the names targetY0, targetY1 and so on, for the slots this level has. A property that
    // names a missing slot's variable fails in TemplateObject.
    for (auto& [slot, y] : slotTargetY_)
      globalVars["targetY" + std::to_string(slot)] = Fmt(y);
    for (const std::string& role : kit_.globals) {
      MapObject& g = TemplateObject("Flow", role, 0, globalVars);
      Point(g, level_.startX, TrackAt(level_.startX) + kit_.targetHeight);
    }
    for (const Placement& p : placements_) {
      const double xu = p.x * kTileUnits;
      const double ground = GroundAt(p.x) * kTileUnits;
      switch (p.kind) {
        case PlacementKind::Start: {
          MapObject& pl = TemplateObject("Flow", "player", p.line, globalVars);
          Point(pl, xu, ground + kit_.playerLift);
          const double targetY = TrackAt(xu) + kit_.targetHeight;
          MapObject& t = TemplateObject("Flow", "target", p.line, globalVars);
          Point(t, xu, targetY);
          if (kit_.templates.count("camera")) {
            MapObject& cam = TemplateObject("Flow", "camera", p.line, globalVars);
            Point(cam, xu, targetY);
          }
          if (kit_.templates.count("camerawall")) {
            // A tall wall at the view's left edge; the camera target keeps it there.
            MapObject& wall = TemplateObject("Flow", "camerawall", p.line, globalVars);
            if (wall.name.empty()) wall.name = "Camera wall";
            Rect(wall, PxX(xu - 2.8) - kTilePixels, 0, kTilePixels, level_.rows * kTilePixels);
          }
          if (kit_.templates.count("manager")) {
            MapObject& m = TemplateObject("Flow", "manager", p.line, globalVars);
            Point(m, xu, ground);
          }
          break;
        }
        case PlacementKind::Checkpoint: {
          MapObject& c = TemplateObject("Flow", "checkpoint", p.line,
                                        {{"number", std::to_string(p.number)}}, p.extra);
          if (c.name.empty()) c.name = "Checkpoint " + std::to_string(p.number);
          Point(c, xu, ground);
          break;
        }
        case PlacementKind::Exit: {
          MapObject& e = TemplateObject("Flow", "exit", p.line, {}, p.extra);
          if (e.name.empty()) e.name = "Exit";
          Point(e, xu, ground);
          if (kit_.templates.count("exitsign")) {
            // The sign the player sees coming; the exit itself is an invisible point.
            MapObject& sign = TemplateObject("Flow", "exitsign", p.line, {});
            if (sign.name.empty()) sign.name = "Exit sign";
            Point(sign, xu, ground);
          }
          break;
        }
        case PlacementKind::Wall: {
          MapObject& w = TemplateObject("Ground", "ground", p.line, {});
          w.name = "Wall";
          Rect(w, PxX(xu), 0, kTilePixels, level_.rows * kTilePixels);
          break;
        }
        case PlacementKind::Platform: {
          // The height counts from the ground at the platform's first column, or from the ground
          // before a gap. On ground of 4 tiles, "at 0.8" puts the plank in row 8.
          const int topTiles = int(std::round(GroundAt(p.x) + p.at / kTileUnits));
          if (std::abs(GroundAt(p.x) + p.at / kTileUnits - topTiles) > 1e-6)
            Fail(p.line,
                 "a platform's top must sit on the tile grid: use a height in 0.2 steps "
                 "on flat ground");
          const int c0 = int(std::round(p.x));
          if (std::abs(p.x - c0) > 1e-6) Fail(p.line, "a platform starts on the tile grid");
          if (c0 + p.width > level_.width) Fail(p.line, "the platform runs past the map");
          for (int c = c0; c < c0 + p.width; ++c) {
            // Gap columns have top 0 and so never block a plank. The grid check after this one
            // catches planks and props from earlier lines, which the column heights do not show.
            if (level_.columns[std::size_t(c)].top >= topTiles)
              Fail(p.line, "the platform is inside the ground");
            if (topTiles <= level_.rows &&
                level_.tiles[std::size_t(level_.rows - topTiles) * std::size_t(level_.width) +
                             std::size_t(c)] != 0)
              Fail(p.line, "the platform overlaps a tile already painted there");
            // The ends have frames of their own, but a plank one tile wide has no room for both
            // and uses the middle frame.
            Paint(c, topTiles,
                  p.width == 1            ? "oneway_mid"
                  : c == c0               ? "oneway_left"
                  : c == c0 + p.width - 1 ? "oneway_right"
                                          : "oneway_mid");
          }
          if (kit_.tileColliders) break;
          MapObject& o = TemplateObject("Ground", "platform", p.line, {});
          o.name = "Platform " + std::to_string(++platforms_);
          // Planks are thin so a thrown hammer flies through; the ground boxes are taller.
          Rect(o, c0 * kTilePixels, (level_.rows - topTiles) * kTilePixels, p.width * kTilePixels,
               8);
          platformTops_.push_back({c0, c0 + p.width, topTiles});
          break;
        }
        case PlacementKind::Prop:
          PaintProp(p);
          break;
        case PlacementKind::Boss:
        case PlacementKind::Template: {
          const auto& source = kit_.templates.at(p.role);
          // A height in the layout replaces the kit's lift and is not added to it.
          const double lift = std::isnan(p.at) ? source.lift : p.at;
          const Path& path = p.path.empty() ? source.path : p.path;
          std::vector<PropertyRule> extra = p.extra;
          // Waypoints are added after the layout's own properties, so they win over a waypoint of
          // the same name written by hand.
          for (std::size_t i = 0; i < path.size(); ++i)
            extra.push_back({"MovingPlatform.localWaypoints." + std::to_string(i), "vec",
                             Fmt(path[i].first) + "," + Fmt(path[i].second)});
          MapObject& o = TemplateObject("Items", p.role, p.line, globalVars, extra);
          const double w = p.sizeW > 0 ? p.sizeW : source.width;
          const double h = p.sizeW > 0 ? p.sizeH : source.height;
          if (w > 0) {
            // A zone: its bottom-left corner at the cursor, raised by the lift.
            Rect(o, PxX(xu), PxY(ground + lift + h), w * 80, h * 80);
          } else {
            Point(o, xu, ground + lift);
          }
          if (!path.empty()) AddPlatformWait(source, extra, path, xu);
          // Whatever its kind, a placement counts in the budget as soon as its role is listed as
          // food or obstacle. Milk, stored as -1, becomes an amount of 0 with the fill flag.
          if (auto f = kit_.fruits.find(p.role); f != kit_.fruits.end())
            pickups_.push_back({xu, std::max(0, f->second.vitality), f->second.vitality < 0});
          if (auto ob = kit_.obstacles.find(p.role); ob != kit_.obstacles.end())
            pickups_.push_back({xu, -ob->second, false});
          break;
        }
      }
    }
  }

  // A prop's bottom row stands on flat ground across its whole width, in cells nothing else
  // paints (ground, planks, other props).
  void PaintProp(const Placement& p) {
    const auto& rows = ids_.frames.at(p.role);
    const auto it = ids_.across.find(p.role);
    const int across = it == ids_.across.end() ? 1 : it->second;
    const int c0 = int(std::round(p.x));
    if (std::abs(p.x - c0) > 1e-6) Fail(p.line, "a prop starts on the tile grid");
    if (c0 + across > level_.width) Fail(p.line, "the prop runs past the map");
    const Column& first = level_.columns[std::size_t(c0)];
    const int lift = std::isnan(p.at) ? 0 : Tiles(src_.file, p.line, p.at, "a prop's height");
    for (int c = c0; c < c0 + across; ++c) {
      const Column& col = level_.columns[std::size_t(c)];
      if (col.shape != ColumnShape::Flat || col.top != first.top)
        Fail(p.line, "a prop stands on flat ground of one height");
    }
    const int bottom = first.top + 1 + lift;
    const int height = int(rows.size());
    for (int r = 0; r < height; ++r) {
      // Row 0 is the top of the drawing, so it gets the greatest height. A prop two tiles high on
      // ground of 4 has its rows at heights 6 and 5.
      const int k = bottom + height - 1 - r;
      if (k > level_.rows) Fail(p.line, "the prop reaches above the map");
      for (int dx = 0; dx < across; ++dx) {
        const std::size_t i =
            std::size_t(level_.rows - k) * std::size_t(level_.width) + std::size_t(c0 + dx);
        if (level_.tiles[i] != 0) Fail(p.line, "the prop overlaps a tile already painted there");
        // The ids in rows are those of each row's first tile, and tiles in a row are numbered one
        // after another, so adding dx walks across the frame.
        level_.tiles[i] = 1 + rows[std::size_t(r)] + std::uint32_t(dx);
      }
    }
  }

  // Turns the queued properties into typed JSON values. A value "@role" becomes the id of an
  // object made from that role, and any other value is written by its type, given or inferred.
  void ResolveReferences() {
    for (const PendingRef& r : pendingRefs_) {
      MapObject* owner = nullptr;
      for (MapObject& o : level_.objects)
        if (o.id == r.objectId) owner = &o;
      Property out;
      out.name = r.source.name;
      const std::string& v = r.source.value;
      std::string type = r.source.type;
      if (!v.empty() && v[0] == '@') {
        const std::string role = v.substr(1);
        // The nearest object of that role (the first of equals): a spider's markers, placed at
        // its foot, are its own even with several spiders in the level.
        // Rectangles by their middle: an egg spawn's egg stands inside it.
        const auto middle = [](const MapObject& o) { return o.x + o.width / 2; };
        const MapObject* target = nullptr;
        double best = 0;
        for (const MapObject& o : level_.objects) {
          if (o.role != role) continue;
          // Only the horizontal distance counts. With the owner's middle at 100 and candidates at
          // 80 and 130, the first is chosen, being 20 away against 30.
          const double d = owner ? std::abs(middle(o) - middle(*owner)) : 0;
          if (!target || d < best) {
            target = &o;
            best = d;
          }
        }
        if (!target) Fail(r.line, "property " + out.name + "=" + v + ": the level has no " + role);
        out.type = "object";
        out.json = std::to_string(target->id);
      } else {
        double number = 0;
        // Without a type the spelling decides: "true" is a bool, "3" an int, "3.0" and "1e3" are
        // floats, and anything else is a string. A float property with a whole value therefore
        // needs its point or an explicit ":float".
        if (type.empty()) {
          if (v == "true" || v == "false")
            type = "bool";
          else if (ParseNumber(v, number))
            type = v.find_first_of(".eE") == std::string::npos ? "int" : "float";
          else
            type = "string";
        }
        out.type = type;
        if (type == "string") {
          out.json = Quote(v);
        } else if (type == "bool") {
          if (v != "true" && v != "false") Fail(r.line, out.name + " should be true or false");
          out.json = v;
        } else if (type == "vec") {
          const auto [x, y] = ParsePair(src_.file, r.line, v, out.name);
          // A vec is written as a custom class value named Vec2, so the map carries the type
          // "class" and not "vec".
          out.type = "class";
          out.propertyType = "Vec2";
          out.json = "{\"x\": " + Fmt(x) + ", \"y\": " + Fmt(y) + "}";
        } else if (ParseNumber(v, number)) {
          out.json = type == "int" ? std::to_string(std::llround(number)) : Fmt(number);
        } else {
          Fail(r.line, out.name + " should be a number, not \"" + v + "\"");
        }
      }
      owner->properties.push_back(std::move(out));
    }
  }

  // A platform on a path that bridges a pit: the walker waits at the rim for it to come round,
  // at worst one whole round, and the budget drains on meanwhile. A platform that waits for a
  // touch is there when the walker comes. Unset fields are world/MovingPlatform's defaults.
  void AddPlatformWait(const TemplateSpec& source, const std::vector<PropertyRule>& extra,
                       const Path& path, double xu) {
    // Looks a setting up with or without the component prefix. The placement's rules are read
    // after the template's and the last match stays, which is the same precedence TemplateObject
    // uses.
    const auto field = [&](const std::string& name, const std::string& fallback) {
      std::string value = fallback;
      for (const auto* rules : {&source.properties, &extra})
        for (const PropertyRule& r : *rules)
          if (r.name == name || r.name == "MovingPlatform." + name) value = r.value;
      return value;
    };
    if (field("onTouchMovement", "false") == "true") return;
    double speed = 0.6, wait = 0.5;
    ParseNumber(field("speed", "0.6"), speed);
    ParseNumber(field("waitTime", "0.5"), wait);
    if (!(speed > 0)) return;  // it never moves; the game says so
    // The range starts from 0, the object's own position, so that the place where it stands is
    // covered even when all waypoints lie to one side.
    double lo = 0, hi = 0;
    for (auto [x, y] : path) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    constexpr double kHalfWidth = 0.3;
    // Widens the travel by half the platform and turns it into columns, cut to the map. The first
    // gap among them marks the rim where the walker waits; with none, the platform is not needed
    // for crossing and costs no time.
    const int c0 = std::max(0, int(std::floor((xu + lo - kHalfWidth) / kTileUnits)));
    const int c1 = std::min(level_.width, int(std::ceil((xu + hi + kHalfWidth) / kTileUnits)));
    int pit = -1;
    for (int c = c0; c < c1 && pit < 0; ++c)
      if (level_.columns[std::size_t(c)].shape == ColumnShape::Gap) pit = c;
    if (pit < 0) return;
    const bool cyclic = field("cyclic", "false") == "true";
    double length = 0;
    for (std::size_t i = 1; i < path.size(); ++i)
      length += std::hypot(path[i].first - path[i - 1].first, path[i].second - path[i - 1].second);
    double round = 0;
    if (cyclic) {
      length += std::hypot(path.front().first - path.back().first,
                           path.front().second - path.back().second);
      // A closed path adds the leg back to its first point and waits once at each point. Four
      // points around a square of side 1.2, at speed 0.6 and wait 0.5, take 8 + 2 = 10 seconds.
      round = length / speed + double(path.size()) * wait;
    } else {
      // An open path is travelled there and back, with a wait after each leg. From 0,0 to 3,0 at
      // speed 0.6 and wait 0.5 this gives 10 + 1 = 11 seconds.
      round = 2 * length / speed + 2 * double(path.size() - 1) * wait;
    }
    Pickup w;
    w.x = pit * kTileUnits;  // at the rim
    w.waitSeconds = round;
    pickups_.push_back(w);
  }

  // Runs the walk from the start and again from each checkpoint to the exit or boss, since a
  // player may begin at any of them. All results are stored in level_.budgets, the start's first,
  // and the first run that falls too low stops the build.
  void CheckBudget() {
    std::vector<std::pair<double, int>> from = {{level_.startX, 0}};
    for (const Placement& p : placements_)
      if (p.kind == PlacementKind::Checkpoint) from.push_back({p.x * kTileUnits, p.line});
    for (auto& [x, line] : from) {
      BudgetResult r = RunVitalityBudget(pickups_, x, level_.exitX, kit_.budget);
      level_.budgets.push_back(r);
      if (r.exhausted || r.lowest < kit_.budget.floor) {
        std::ostringstream m;
        m << "walking from " << (line ? "this checkpoint" : "the start") << " (x " << x
          << "), vitality falls to " << r.lowest << " at x " << r.lowestAt
          << "; place more fruit before there";
        Fail(line ? line : exitLine_, m.str());
      }
    }
  }

  struct PendingRef {
    int objectId;
    int line;
    PropertyRule source;
  };

  const LayoutSource& src_;
  const Kit& kit_;
  const TileIds& ids_;
  Level level_;
  int height_ = -1;
  int exitLine_ = 0;
  int platforms_ = 0;
  std::vector<Placement> placements_;
  std::vector<PendingRef> pendingRefs_;
  // Track height in tiles for each column. AddTrack fills it, and TrackAt must not be called
  // before that.
  std::vector<int> track_;
  // Start slot number to camera target height in world units, filled by AddSlot for the slots this
  // level uses.
  std::map<int, double> slotTargetY_;
  std::vector<Pickup> pickups_;
  std::vector<std::tuple<int, int, int>> platformTops_;
};

}  // namespace

// The ids must come from the kit's own art folder, or the painted cells will show the wrong tiles.
// Nothing is returned for a faulty level: the first fault found ends the build with an exception.
Level BuildLevel(const LayoutSource& source, const TileIds& tiles) {
  return Builder(source, tiles).Build();
}

}  // namespace levelgen
