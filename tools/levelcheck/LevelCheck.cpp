/*
 * Checks a Tiled map against the rules a playable level has to keep, and returns faults as text
 * along with vitality and density figures. CheckLevel runs a Checker, which first turns the map's
 * objects into Things in world units, filling gaps from JSON templates and their bases. It then
 * finds the start, the camera target and the exit, because the checks of track, pits, budget and
 * density measure between them and are skipped when they are missing. Faults collect in one shared
 * report, so one finding does not hide the others. The food table in the options can be built
 * beforehand with FoodFromTemplates.
 */
#include "levelcheck/LevelCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/core/Tags.h"
#include "game/flow/CheckpointManager.h"

namespace levelcheck {
namespace {

using eng::TiledMap;
using eng::TiledObject;
using eng::TiledProperty;
using eng::TiledPropertyType;
using eng::TiledShape;
using eng::Vec2;
using Json = nlohmann::json;

// Map pieces that meet within this distance count as touching: hand-placed objects snap to
// pixels (0.0125 units), and a hero 0.3 units wide never falls through less.
constexpr double kTouch = 0.02;
constexpr double kTrackRay = 2;  // the camera target looks this far down for its track

// snprintf cuts the text to fit the buffer and still ends it with a zero, so a huge value is
// shortened and cannot overrun.
std::string Fixed(double v, int digits = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// The whole text has to be one finite number: " +2.5 " gives 2.5, while "3px", an empty text,
// "inf" and "nan" give none. The plus is taken off by hand because from_chars does not accept one.
std::optional<double> ParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// Templates of assets/templates, read once each; a missing or broken one reads as null.
class Templates {
 public:
  explicit Templates(std::string dir) : dir_(std::move(dir)) {}

  // Failures are cached too, as a null value, so a bad template costs one read. The returned
  // pointer stays valid while other templates are loaded, because inserting into a std::map does
  // not move its entries.
  const Json* Find(const std::string& name) {
    if (dir_.empty() || name.empty()) return nullptr;
    auto it = cache_.find(name);
    if (it == cache_.end()) {
      Json j;
      std::ifstream in(std::filesystem::path(dir_) / (name + ".json"));
      // Parsing runs with exceptions off: broken JSON comes back as a discarded value, which the
      // next line turns into null.
      if (in) j = Json::parse(in, nullptr, false);
      if (j.is_discarded() || !j.is_object()) j = Json();
      it = cache_.emplace(name, std::move(j)).first;
    }
    return it->second.is_object() ? &it->second : nullptr;
  }

  // A key of the definition or of the template it is based on.
  std::string Key(const Json* def, const char* key, int depth = 0) {
    // The depth limit ends the search when templates name each other in a circle. The same guard
    // stands in the other searches along the chain.
    if (!def || depth > 16) return {};
    // The definition's own value is looked at first, so a template overrides its base. A value
    // that is not a string counts as absent and the search goes on.
    if (auto k = def->find(key); k != def->end() && k->is_string()) return k->get<std::string>();
    if (auto t = def->find("template"); t != def->end() && t->is_string())
      return Key(Find(t->get<std::string>()), key, depth + 1);
    return {};
  }

  // The value of a component field on the definition or its base templates.
  const Json* Field(const Json* def, const std::string& field, int depth = 0) {
    // The field is matched by name in whichever component has it first, without regard to the
    // component's type. The pointer leads into the JSON it was found in, so it lives as long as
    // that does.
    if (!def || depth > 16) return nullptr;
    if (auto c = def->find("components"); c != def->end() && c->is_array())
      for (const Json& entry : *c)
        if (entry.is_object())
          if (auto f = entry.find(field); f != entry.end()) return &*f;
    if (auto t = def->find("template"); t != def->end() && t->is_string())
      return Field(Find(t->get<std::string>()), field, depth + 1);
    return nullptr;
  }

  // A component found anywhere along the chain counts, so a template based on a boss is a boss as
  // well.
  bool HasComponent(const Json* def, const std::string& type, int depth = 0) {
    if (!def || depth > 16) return false;
    if (auto c = def->find("components"); c != def->end() && c->is_array())
      for (const Json& entry : *c)
        if (entry.is_object() && entry.value("type", std::string()) == type) return true;
    if (auto t = def->find("template"); t != def->end() && t->is_string())
      return HasComponent(Find(t->get<std::string>()), type, depth + 1);
    return false;
  }

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::map<std::string, Json> cache_;
};

// One map object with what the checks read of it, in world units.
struct Thing {
  // Points into the map, which must outlive the Thing.
  const TiledObject* object = nullptr;
  std::string layerName;
  std::string tag;
  std::string layer;
  std::string name;  // as the game names the object: its property, its Tiled name, its template's
  bool ownRules = false;  // its template carries plain contact rules (a Touchable): a boulder
  Vec2 center;
  std::vector<Vec2> outline;  // closed polygon; a point or a polyline has no inside
  // The box around the outline. Most checks work with these ranges; the true outline matters just
  // for the ray in RayDown.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

std::string Describe(const Thing& t) {
  std::string s = "object " + std::to_string(t.object->id);
  if (!t.object->name.empty()) s += " " + Quoted(t.object->name);
  if (!t.object->type.empty()) s += " (" + t.object->type + ")";
  return s;
}

// The property `name`, or "Component.name" for any component.
const TiledProperty* Prop(const TiledObject& o, std::string_view name) {
  // The exact name wins over a prefixed one. Otherwise the part after the last dot is compared, so
  // "Checkpoint.exit" answers to "exit", and the first match in the object's order is taken.
  if (const TiledProperty* p = eng::FindTiledProperty(o.properties, name)) return p;
  for (const TiledProperty& p : o.properties) {
    size_t dot = p.name.rfind('.');
    if (dot != std::string::npos && std::string_view(p.name).substr(dot + 1) == name) return &p;
  }
  return nullptr;
}

// An object reference yields the object's id, which is how the manager's "childs" list is read.
// Text is accepted if it is a number from end to end.
std::optional<double> PropNumber(const TiledProperty* p) {
  if (!p) return std::nullopt;
  switch (p->type) {
    case TiledPropertyType::Int:
    case TiledPropertyType::Object:
      return double(p->intValue);
    case TiledPropertyType::Float:
      return p->floatValue;
    case TiledPropertyType::String:
      return ParseNumber(p->stringValue);
    default:
      return std::nullopt;
  }
}

// None means that the property is absent or of another type. Text other than "true" reads as
// false, not as none, so it does override a template's value.
std::optional<bool> PropBool(const TiledProperty* p) {
  if (!p) return std::nullopt;
  if (p->type == TiledPropertyType::Bool) return p->boolValue;
  if (p->type == TiledPropertyType::Int) return p->intValue != 0;
  if (p->type == TiledPropertyType::String) return p->stringValue == "true";
  return std::nullopt;
}

// Unlike Prop this takes the exact name alone, so a component's own "tag" or "name" is not
// mistaken for the object's.
std::string PropString(const TiledObject& o, std::string_view name) {
  const TiledProperty* p = eng::FindTiledProperty(o.properties, name);
  return p && p->type == TiledPropertyType::String ? p->stringValue : std::string();
}

Thing MakeThing(const TiledObject& o, const std::string& layerName, const eng::TiledToWorld& w,
                Templates& templates) {
  Thing t;
  t.object = &o;
  t.layerName = layerName;
  // Null for a class without a readable template; the lookups below accept that and return
  // nothing. Values on the placed object are asked first, and the template fills in what is left
  // empty.
  const Json* def = templates.Find(o.type);
  t.tag = PropString(o, "tag");
  if (t.tag.empty()) t.tag = templates.Key(def, "tag");
  t.layer = PropString(o, "layer");
  if (t.layer.empty()) t.layer = templates.Key(def, "layer");
  t.name = PropString(o, "name");
  if (t.name.empty()) t.name = o.name;
  if (t.name.empty()) t.name = templates.Key(def, "name");
  t.ownRules = templates.HasComponent(def, "Touchable");

  if (o.shape == TiledShape::Polygon || o.shape == TiledShape::Polyline) {
    t.outline = w.WorldPoints(o);
  } else if (o.shape == TiledShape::Point) {
    t.outline = {w.Position(o)};
  } else {
    // Rectangle-like shapes: corners turned clockwise (on screen) about (x, y), as Tiled does.
    // Tile objects hang upward from their bottom-left corner.
    double top = o.shape == TiledShape::Tile ? -o.height : 0;
    // Corners are in map pixels with y pointing down, relative to the object's position. A tile's
    // top is therefore at -height, and its bottom-left corner is the turning point.
    const double corners[4][2] = {
        {0, top}, {o.width, top}, {o.width, top + o.height}, {0, top + o.height}};
    // With y pointing down, the usual rotation formula turns clockwise on screen: at 90 degrees
    // the corner (width, 0) goes to (0, width), straight below the origin. The turn has to happen
    // before the conversion to world units, where y points up.
    double rad = o.rotation * 3.14159265358979323846 / 180;
    double c = std::cos(rad), s = std::sin(rad);
    for (auto& p : corners)
      t.outline.push_back(w.Point(o.x + p[0] * c - p[1] * s, o.y + p[0] * s + p[1] * c));
  }
  // The box starts from the first outline point and not from 0, which would stretch it to the
  // world's origin. Without points it stays at 0.
  t.minX = t.maxX = t.outline.empty() ? 0 : t.outline[0].x;
  t.minY = t.maxY = t.outline.empty() ? 0 : t.outline[0].y;
  for (Vec2 p : t.outline) {
    t.minX = std::min<double>(t.minX, p.x);
    t.maxX = std::max<double>(t.maxX, p.x);
    t.minY = std::min<double>(t.minY, p.y);
    t.maxY = std::max<double>(t.maxY, p.y);
  }
  // Where the game places the object: points and polygons at their origin, others centred.
  t.center =
      o.shape == TiledShape::Point || o.shape == TiledShape::Polygon ? w.Position(o) : w.Center(o);
  return t;
}

// A range along x in world units, with a not greater than b.
struct Span {
  double a, b;
};

// The parts of [from, to] that no span covers, touching spans merged.
std::vector<Span> Uncovered(std::vector<Span> spans, double from, double to) {
  // Sweeps from left to right, with reach as the end of what is covered so far. Over 0 to 10 the
  // spans 0-4, 3-6 and 8-9 move reach to 4 and 6, leave the gap 6-8, move it to 9 and leave the
  // gap 9-10.
  std::sort(spans.begin(), spans.end(), [](const Span& l, const Span& r) { return l.a < r.a; });
  std::vector<Span> gaps;
  double reach = from;
  for (const Span& s : spans) {
    // Such a span ends before the range begins or lies within earlier ones. It must not pull reach
    // back.
    if (s.b <= reach) continue;
    // A span may begin beyond the range, so the gap is cut at its end.
    if (s.a > reach + kTouch) gaps.push_back({reach, std::min(s.a, to)});
    reach = std::max(reach, s.b);
    if (reach >= to) break;
  }
  if (reach < to - kTouch) gaps.push_back({reach, to});
  // Cutting at the end can leave a sliver no wider than the touching distance; those do not count
  // as gaps.
  gaps.erase(std::remove_if(gaps.begin(), gaps.end(),
                            [&](const Span& g) { return g.b - g.a <= kTouch || g.a >= to; }),
             gaps.end());
  return gaps;
}

// What a ray straight down from (x, y) meets first on this shape: y itself when it starts
// inside, else the highest edge crossing below.
std::optional<double> RayDown(const Thing& t, double x, double y) {
  // A point object has one outline point and no edge to hit. The box test saves walking the edges
  // for a shape that is not under x.
  if (t.outline.size() < 2 || x < t.minX || x > t.maxX) return std::nullopt;
  bool closed = t.object->shape != TiledShape::Polyline;
  size_t n = t.outline.size();
  size_t edges = closed ? n : n - 1;
  bool inside = false;
  std::optional<double> best;
  for (size_t i = 0; i < edges; ++i) {
    Vec2 p = t.outline[i], q = t.outline[(i + 1) % n];
    double lo = std::min(p.x, q.x), hi = std::max(p.x, q.x);
    if (x < lo || x > hi) continue;
    // A vertical edge would divide by zero, so its upper end is taken. Other edges are
    // interpolated: from (0, 0) to (2, 1) the height at x 0.5 is 0.25.
    double cy =
        hi - lo < 1e-9 ? std::max(p.y, q.y) : p.y + (q.y - p.y) * (x - p.x) / double(q.x - p.x);
    // The small allowance lets a ray that starts exactly on a surface hit that surface despite
    // rounding.
    if (cy <= y + 1e-9 && (!best || cy > *best)) best = cy;
    // Counts the edges above the start; an odd number means that it lies inside. Comparing one end
    // with > and the other with its opposite counts a corner shared by two edges once, where
    // counting it twice would cancel out.
    if (closed && ((p.x > x) != (q.x > x)) && cy > y) inside = !inside;
  }
  if (closed && inside) return y;
  return best;
}

// Reads a list property written by hand or by a helper: a class with members "0", "1", …; a
// text "a, b, c" (or "[a, b, c]"); a single number; or properties "name[0]", "name.0", "name_0".
// Entries that are absent or not numbers are nullopt.
std::optional<std::vector<std::optional<double>>> ReadList(const TiledObject& o,
                                                           const std::string& name) {
  std::vector<std::optional<double>> list;
  bool found = false;
  // Grows the list on demand and leaves skipped places as nullopt. A later value for the same
  // index replaces the earlier one.
  auto put = [&](size_t index, std::optional<double> v) {
    if (list.size() <= index) list.resize(index + 1);
    list[index] = v;
    found = true;
  };
  if (const TiledProperty* p = Prop(o, name)) {
    found = true;
    if (p->type == TiledPropertyType::Class) {
      std::vector<std::pair<size_t, const TiledProperty*>> members;
      // Member names are used as indices if all of them are whole numbers from 0 up. A single
      // other name switches the whole list to the order of its members, so the two ways are never
      // mixed.
      bool numbered = true;
      for (const TiledProperty& m : p->members) {
        auto index = ParseNumber(m.name);
        if (!index || *index < 0 || *index != std::floor(*index)) numbered = false;
        members.push_back({index && numbered ? size_t(*index) : members.size(), &m});
      }
      for (size_t i = 0; i < members.size(); ++i)
        put(numbered ? members[i].first : i, PropNumber(members[i].second));
    } else if (p->type == TiledPropertyType::String) {
      std::string text = p->stringValue;
      std::replace(text.begin(), text.end(), '[', ' ');
      std::replace(text.begin(), text.end(), ']', ' ');
      // Blank text is a list that exists but is empty. The caller then reports missing entries and
      // not a missing list.
      if (text.find_first_not_of(" \t") != std::string::npos) {
        std::stringstream in(text);
        std::string item;
        size_t i = 0;
        // The index advances for unreadable items too: "5, x, 7" gives 5, nothing, 7, so later
        // entries keep their slots.
        while (std::getline(in, item, ','))
          put(i++, ParseNumber(item));
      }
    } else {
      put(0, PropNumber(p));
    }
  }
  // The one-property-per-entry spellings are read last, so they override entries of a list given
  // as a whole.
  for (const TiledProperty& p : o.properties) {
    std::string_view n = p.name;
    // Drops a component prefix, but only if the list's name follows the first dot:
    // "CheckpointManager.childs.0" becomes "childs.0", while "childs.0" itself keeps its dot.
    if (size_t dot = n.find('.');
        dot != std::string_view::npos && n.substr(dot + 1).rfind(name, 0) == 0)
      n = n.substr(dot + 1);
    if (n.rfind(name, 0) != 0 || n.size() <= name.size()) continue;
    std::string_view rest = n.substr(name.size());
    char open = rest.front();
    if (open != '[' && open != '.' && open != '_') continue;
    rest.remove_prefix(1);
    if (open == '[') {
      if (rest.empty() || rest.back() != ']') continue;
      rest.remove_suffix(1);
    }
    auto index = ParseNumber(rest);
    // The upper limit keeps a mistyped index from growing the list to an enormous size.
    if (!index || *index < 0 || *index != std::floor(*index) || *index > 64) continue;
    put(size_t(*index), PropNumber(&p));
  }
  if (!found) return std::nullopt;
  return list;
}

// The start slot a saved checkpoint number restarts at, as the game's manager reads it; none for
// numbers the manager ignores.
std::optional<int> SlotOf(int checkPointNo) {
  int slot = game::CheckpointManager::SlotOf(checkPointNo);
  if (slot < 0) return std::nullopt;
  return slot;
}

bool EndsWith(const std::string& s, std::string_view tail) {
  // The length is compared first, because the subtraction would wrap round for a text shorter than
  // the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The names of every object in a template's tree, children's templates included.
void CollectNames(Templates& templates, const Json* def, std::map<std::string, const Json*>& out,
                  int depth = 0) {
  // Fills out with name and definition. The first entry for a name stays, so an object's own
  // definition comes before that of the template it is based on, which matters when its "active"
  // value is read later.
  if (!def || depth > 16) return;
  if (auto n = def->find("name"); n != def->end() && n->is_string())
    out.emplace(n->get<std::string>(), def);
  if (auto c = def->find("children"); c != def->end() && c->is_array())
    for (const Json& child : *c)
      if (child.is_object()) {
        // The child itself comes before its template, for the same order of precedence. One step
        // deeper, the depth limit also stops templates that contain themselves.
        CollectNames(templates, &child, out, depth + 1);
        if (auto t = child.find("template"); t != child.end() && t->is_string())
          CollectNames(templates, templates.Find(t->get<std::string>()), out, depth + 1);
      }
  // Just the root follows its own template here; a child's has already been followed in the loop
  // above.
  if (auto t = def->find("template"); t != def->end() && t->is_string() && depth == 0)
    CollectNames(templates, templates.Find(t->get<std::string>()), out, depth + 1);
}

// Looks at direct children and the name written on them, not at a name they would take from a
// template.
int ChildCountNamed(const Json* def, const std::set<std::string>& names) {
  int count = 0;
  if (!def) return 0;
  if (auto c = def->find("children"); c != def->end() && c->is_array())
    for (const Json& child : *c)
      if (child.is_object() && names.count(child.value("name", std::string()))) ++count;
  return count;
}

class Checker {
 public:
  // Keeps references to the map and the options, so both must outlive the Checker.
  Checker(const TiledMap& map, const Options& options)
      : map_(map), options_(options), templates_(options.templateDir) {
    // A positive "pixelsPerUnit" on the map replaces the engine's scale. Zero or a negative value
    // is ignored, since it is divided by below.
    float ppu = eng::kArtPixelsPerUnit;
    if (const TiledProperty* p = eng::FindTiledProperty(map.properties, "pixelsPerUnit")) {
      auto v = PropNumber(p);
      if (v && *v > 0) ppu = float(*v);
    }
    eng::TiledToWorld toWorld(map, ppu);
    pixel_ = 1.0 / ppu;
    // things_ is filled here and not changed afterwards. The checks hand around pointers into it,
    // and adding an element later could leave them dangling.
    for (const auto& layer : map.layers)
      if (layer.kind == eng::TiledLayerKind::Object)
        for (const TiledObject& o : layer.objects)
          things_.push_back(MakeThing(o, layer.name, toWorld, templates_));
  }

  // Positions come first, as later checks depend on them. An object that is missing is reported
  // once, by its lookup, and the checks that need it are then left out.
  Report Run() {
    const Thing* player = One("player/Player", "player");
    const Thing* target = One("player/CameraTarget", "camera target");
    const Thing* exit = CheckCheckpoints();
    if (exit && player && exit->center.x <= player->center.x)
      Fault("the exit " + Describe(*exit) + " at x " + Fixed(exit->center.x) +
            " is not to the right of the player's start at x " + Fixed(player->center.x));
    if (target && exit) CheckTrack(*target, exit->center.x);
    if (exit && (player || target)) {
      // Pits are searched from the leftmost of player and camera target. If just one of them
      // exists, its position has to do.
      double from = player ? player->center.x : target->center.x;
      if (player && target) from = std::min<double>(from, target->center.x);
      CheckPits(from, exit->center.x);
    }
    CheckHud();
    // The walk must have a positive length here: both checks treat x as growing from start to
    // exit, and an exit on the left has been reported already.
    if (player && exit && exit->center.x > player->center.x) {
      CheckBudget(player->center.x, exit->center.x);
      if (options_.density) CheckDensity(*options_.density, player->center.x, *exit);
    }
    // The report is moved out, so Run is good for one call on a Checker.
    return std::move(report_);
  }

 private:
  void Fault(std::string line) { report_.faults.push_back(std::move(line)); }

  std::vector<const Thing*> OfClass(std::string_view cls) const {
    std::vector<const Thing*> out;
    for (const Thing& t : things_)
      if (t.object->type == cls) out.push_back(&t);
    return out;
  }

  // A duplicate is a fault but not a reason to stop: the first one in map order serves the checks
  // that follow.
  const Thing* One(const std::string& cls, const std::string& what) {
    auto found = OfClass(cls);
    if (found.empty()) {
      Fault("no " + what + ": add an object of class " + Quoted(cls));
      return nullptr;
    }
    if (found.size() > 1)
      Fault(std::to_string(found.size()) + " objects of class " + Quoted(cls) + " (" +
            Describe(*found[0]) + " and " + Describe(*found[1]) + "); a level has one " + what);
    return found[0];
  }

  // The number on the placed object beats the template's, and 0 stands when neither gives one.
  // IsExit follows the same order with false as its fallback.
  int CheckpointNo(const Thing& t) {
    if (auto v = PropNumber(Prop(*t.object, "checkPointNo"))) return int(*v);
    if (const Json* f = templates_.Field(templates_.Find(t.object->type), "checkPointNo");
        f && f->is_number())
      return f->get<int>();
    return 0;
  }

  bool IsExit(const Thing& t) {
    if (auto v = PropBool(Prop(*t.object, "exit"))) return *v;
    const Json* f = templates_.Field(templates_.Find(t.object->type), "exit");
    return f && f->is_boolean() && f->get<bool>();
  }

  // Checkpoints, bonus entrances, the manager's slots and the exit; returns the first exit on
  // the way (the leftmost), or null.
  const Thing* CheckCheckpoints() {
    // Collects the checkpoint numbers in use, turns them into start slots and then asks the
    // manager for an entry in both lists for each slot.
    auto checkpoints = OfClass("flow/Checkpoint");
    const Thing* exit = nullptr;
    // Saved numbers that need a start slot, with the first object that uses each.
    std::map<int, const Thing*> used;
    for (const Thing* c : checkpoints) {
      int no = CheckpointNo(*c);
      if (IsExit(*c)) {
        // With several exits the leftmost counts, since it is the first that a player walking
        // right arrives at.
        if (!exit || c->center.x < exit->center.x) exit = c;
        if (no != 0)
          Fault("exit " + Describe(*c) + " has checkPointNo " + std::to_string(no) +
                "; an exit should carry 0, the start of the next level");
        continue;
      }
      // emplace keeps the first object with a number, so checkpoints that share one are reported
      // once. Exits have left the loop before this and need no slot of their own.
      used.emplace(no, c);
    }
    for (const Thing& t : things_)
      if (EndsWith(t.object->type, "BonusTrigger")) used.emplace(CheckpointNo(t), &t);
    // A boss level ends with the boss's defeat: the boss stands where the exit would.
    for (const Thing& t : things_)
      if (templates_.HasComponent(templates_.Find(t.object->type), "Boss"))
        if (!exit || t.center.x < exit->center.x) exit = &t;
    if (!exit)
      Fault(
          "no exit: add a \"flow/Checkpoint\" with the property exit = true, or a boss to "
          "beat");
    // A level without checkpoint objects, such as one that ends with a boss, needs no manager.
    if (checkpoints.empty()) return exit;

    int maxSlot = 0;  // slot 0, the level's start, is always needed
    // Maps a slot back to the saved number that led to it, for the messages. Slot 0 is entered in
    // advance, so it is checked even if no checkpoint uses it.
    std::map<int, int> slotNumbers = {{0, 0}};
    for (const auto& [no, who] : used) {
      auto slot = SlotOf(no);
      if (!slot) {
        Fault(Describe(*who) + ": checkPointNo " + std::to_string(no) +
              " has no start slot; ordinary checkpoints use 2, 3 or 4");
        continue;
      }
      slotNumbers.emplace(*slot, no);
      // Slots count from 0, so a highest slot of 3 asks for 4 entries in the message about a
      // missing list.
      maxSlot = std::max(maxSlot, *slot);
    }

    const Thing* manager = nullptr;
    for (const Thing& t : things_)
      if (EndsWith(t.object->type, "CheckpointManager") || t.object->name == "CheckpointManager") {
        manager = &t;
        break;
      }
    if (!manager) {
      Fault(
          "no checkpoint manager: the level has checkpoints but no \"CheckpointManager\" "
          "object to hold their start slots");
      return exit;
    }
    auto slotName = [&](int slot) {
      int no = slotNumbers.count(slot) ? slotNumbers[slot] : slot;
      return "slot " + std::to_string(slot) + " (checkPointNo " + std::to_string(no) + ")";
    };
    for (const char* listName : {"childs", "targetYPos"}) {
      auto list = ReadList(*manager->object, listName);
      if (!list) {
        Fault("checkpoint manager " + Describe(*manager) + " has no list " + Quoted(listName) +
              "; it needs " + std::to_string(maxSlot + 1) + " entries");
        continue;
      }
      for (const auto& [slot, no] : slotNumbers) {
        bool isChild = std::string_view(listName) == "childs";
        // Covers a list that is too short as well as an entry that was skipped or is not a number.
        // The length must be tested before the element is read.
        if (size_t(slot) >= list->size() || !(*list)[size_t(slot)]) {
          Fault("checkpoint manager " + Describe(*manager) + ": " + listName +
                " has no entry for " + slotName(slot));
        } else if (isChild) {
          int id = int(*(*list)[size_t(slot)]);
          // Id 0 is Tiled's value for a reference that points to nothing; other ids must belong to
          // an object of this map.
          if (id == 0 || !map_.FindObject(id))
            Fault("checkpoint manager " + Describe(*manager) + ": childs entry for " +
                  slotName(slot) + " points at object " + std::to_string(id) +
                  ", which is not in the map");
        }
      }
    }
    return exit;
  }

  // Walks the camera target from its start to the exit as the game moves it: always the same
  // height above the first "SelfCollision" piece within 2 units below it.
  void CheckTrack(const Thing& target, double exitX) {
    // Tries the path one pixel at a time. The height is carried from step to step, because the
    // range of the next ray depends on where the target is by then.
    std::vector<const Thing*> track;
    for (const Thing& t : things_)
      if (t.layer == "SelfCollision") track.push_back(&t);
    // The highest hit is the nearest surface below. Pieces more than 2 units down are ignored,
    // even if nothing else is there.
    auto ray = [&](double x, double y) -> std::optional<double> {
      std::optional<double> best;
      for (const Thing* t : track)
        if (auto hit = RayDown(*t, x, y); hit && *hit >= y - kTrackRay && (!best || *hit > *best))
          best = hit;
      return best;
    };
    double x = target.center.x, y = target.center.y;
    if (track.empty()) {
      Fault("no guide track: no object on the layer \"SelfCollision\" under the camera target");
      return;
    }
    auto start = ray(x, y);
    if (!start) {
      Fault(
          "guide track: nothing on \"SelfCollision\" within 2 units below the camera target at (" +
          Fixed(x) + ", " + Fixed(y) + ")");
      return;
    }
    // The height kept above the track: a target at y 1.5 over a track at 0.5 has offset 1 and
    // rises to 1.75 where the track rises to 0.75.
    double offset = y - *start;
    for (; x <= exitX; x += pixel_) {
      auto hit = ray(x, y);
      if (hit) {
        y = *hit + offset;
        continue;
      }
      // The target freezes here; find where the track would have caught it again.
      double gapStart = x;
      // y stays as it was at the edge, so the search asks where a target at that height would find
      // track again.
      while (x <= exitX && !ray(x, y))
        x += pixel_;
      Fault("guide track: no \"SelfCollision\" within 2 units below the camera path from x " +
            Fixed(gapStart) + " to " + Fixed(std::min(x, exitX)) +
            "; the view stops scrolling there");
      // The first gap ends the check: the view has stopped there, so faults further on would
      // describe a path that is not travelled.
      return;
    }
  }

  // Looks twice for uncovered ranges: first for pits between the surfaces, then, within each pit,
  // for parts with no \"Borders\" object below the rim.
  void CheckPits(double from, double to) {
    std::vector<const Thing*> surfaces, borders;
    for (const Thing& t : things_) {
      if (t.tag == "Ground" || t.tag == "Platform") surfaces.push_back(&t);
      if (t.tag == "Borders") borders.push_back(&t);
    }
    std::vector<Span> spans;
    for (const Thing* s : surfaces)
      spans.push_back({s->minX, s->maxX});
    // Pits run from one surface's edge to the next; the rim is the lower of the two tops.
    auto rimTop = [&](double x) {
      // Takes the highest of the surfaces that meet at this x, within the touching distance. None
      // is returned at an end of the range where no surface stands.
      std::optional<double> top;
      for (const Thing* s : surfaces)
        if (s->minX - kTouch <= x && x <= s->maxX + kTouch)
          top = std::max(top.value_or(s->maxY), s->maxY);
      return top;
    };
    for (const Span& pit : Uncovered(spans, from, to)) {
      auto left = rimTop(pit.a), right = rimTop(pit.b);
      // A side without a surface gets a huge height, so that the other side decides. With neither,
      // a border at ordinary height counts as being below.
      double rim = std::min(left.value_or(1e9), right.value_or(1e9));
      std::vector<Span> below;
      for (const Thing* b : borders)
        if (b->maxY < rim) below.push_back({b->minX, b->maxX});
      auto open = Uncovered(below, pit.a, pit.b);
      if (open.empty()) continue;
      std::string line = "pit from x " + Fixed(pit.a) + " to " + Fixed(pit.b) +
                         ": no \"Borders\" trigger below it";
      // The narrower range is added when part of the pit is covered: a pit from 10 to 14 with a
      // border from 10 to 12 is reported as open from 12 to 14. Several openings are given as one
      // range from the first to the last.
      if (open.size() != 1 || open[0].a > pit.a + kTouch || open[0].b < pit.b - kTouch) {
        line += " from x " + Fixed(open[0].a) + " to " + Fixed(open.back().b);
      }
      Fault(line + " (a fall there never ends)");
    }
  }

  // A map without a Canvas object gets no HUD check at all.
  void CheckHud() {
    auto canvases = OfClass("hud/Canvas");
    if (canvases.empty()) return;
    const Thing& canvas = *canvases[0];
    // The comparison is with an optional: a missing "active" property is not equal to false and so
    // passes as active.
    if (!canvas.object->visible || PropBool(Prop(*canvas.object, "active")) == false)
      Fault("HUD " + Describe(canvas) +
            " is hidden; the Canvas must be active when the level loads");
    const Json* def = templates_.Find("hud/Canvas");
    std::map<std::string, const Json*> names;
    CollectNames(templates_, def, names);
    // Names placed on the map count as present as well. They carry no definition, so the checks of
    // activity and segments below pass them over.
    for (const Thing& t : things_)
      if (!t.object->name.empty()) names.emplace(t.object->name, nullptr);
    if (!def && templates_.dir().empty()) {
      Fault("HUD: no template folder given, so the Canvas's objects cannot be checked");
      return;
    }
    if (!def) {
      Fault("HUD: template \"hud/Canvas\" not found in " + templates_.dir());
      return;
    }
    for (const char* component : {"SaveManager", "ControllerManager"})
      if (!templates_.HasComponent(def, component))
        Fault(std::string("HUD: the Canvas has no ") + component);
    for (const char* name : {"VitalityMeter", "LifeIcon", "Score"}) {
      auto it = names.find(name);
      if (it == names.end()) {
        Fault(std::string("HUD: no object named ") + Quoted(name));
        continue;
      }
      // "active" counts as true when the definition does not mention it.
      if (it->second && it->second->value("active", true) == false)
        Fault(std::string("HUD: ") + Quoted(name) + " is inactive; it is looked up while active");
    }
    if (auto it = names.find("VitalityMeter"); it != names.end() && it->second) {
      std::set<std::string> segments;
      for (int i = 1; i <= 16; ++i)
        segments.insert(std::to_string(i));
      int have = ChildCountNamed(it->second, segments);
      if (have != 16)
        Fault("HUD: \"VitalityMeter\" has " + std::to_string(have) +
              " of its 16 segments named \"1\" to \"16\"");
    }
  }

  // Solid cells of the tile layers, by column: ground, and one-way planks (tag "Platform").
  void TileColumns(std::vector<Span>& ground, std::vector<Span>& planks) const {
    // A tile's width in world units: 16 pixels at 80 pixels a unit make 0.2.
    const double cell = map_.tileWidth * pixel_;
    for (const auto& layer : map_.layers) {
      if (layer.kind != eng::TiledLayerKind::Tile) continue;
      // A layer is left out when "collides" is set to false; without the property it takes part.
      if (PropBool(eng::FindTiledProperty(layer.properties, "collides")) == false) continue;
      for (int column = 0; column < layer.width; ++column) {
        bool isGround = false, isPlank = false;
        // Height is dropped: one solid tile anywhere in the column is enough. A column can be
        // ground and plank at once, if it holds tiles of both kinds.
        for (int row = 0; row < layer.height; ++row) {
          const eng::TiledTile& tile = layer.At(column, row);
          if (tile.Empty()) continue;
          auto resolved = map_.ResolveGid(tile.gid);
          if (!resolved) continue;
          const eng::TiledTileInfo* info = resolved->tileset->FindTile(resolved->localId);
          // The tile's own property comes before the tileset's and that before the layer's, so a
          // layer can tag a whole tileset while single tiles differ.
          auto property = [&](std::string_view name) -> std::string {
            const TiledProperty* p =
                info ? eng::FindTiledProperty(info->properties, name) : nullptr;
            if (!p) p = eng::FindTiledProperty(resolved->tileset->properties, name);
            if (!p) p = eng::FindTiledProperty(layer.properties, name);
            return p && p->type == TiledPropertyType::String ? p->stringValue : std::string();
          };
          // A tile is solid through collision shapes drawn in the tileset or through the collider
          // property; any other tile is decoration here.
          bool solid = (info && !info->collision.empty()) || property("collider") == "box";
          if (!solid) continue;
          (property("tag") == "Platform" ? isPlank : isGround) = true;
        }
        Span span{column * cell, (column + 1) * cell};
        if (isGround) ground.push_back(span);
        if (isPlank) planks.push_back(span);
      }
    }
  }

  // Touching spans as one.
  static std::vector<Span> Merged(std::vector<Span> spans) {
    // Sorting by the left end means that a span can join just the last one written. The larger
    // right end is kept, because a short span may lie inside a longer one: 0-4, 1-2 and 4-5 become
    // 0-5.
    std::sort(spans.begin(), spans.end(), [](const Span& l, const Span& r) { return l.a < r.a; });
    std::vector<Span> out;
    for (const Span& s : spans) {
      if (!out.empty() && s.a <= out.back().b + kTouch)
        out.back().b = std::max(out.back().b, s.b);
      else
        out.push_back(s);
    }
    return out;
  }

  // How far along x a moving platform's waypoints (relative to it) take it.
  void WaypointReach(const Thing& t, double& minX, double& maxX) const {
    // Widens the range passed in and does not shrink it. A platform centred at x 10 with a
    // waypoint x of 3 reaches to at least 13, and that stretch then counts as occupied.
    for (const TiledProperty& p : t.object->properties) {
      if (p.type != TiledPropertyType::Class || p.name.find("localWaypoints") == std::string::npos)
        continue;
      for (const TiledProperty& m : p.members)
        if (m.name == "x")
          if (auto x = PropNumber(&m)) {
            minX = std::min(minX, t.center.x + *x);
            maxX = std::max(maxX, t.center.x + *x);
          }
    }
  }

  bool IsBoss(const Thing& t) {
    return templates_.HasComponent(templates_.Find(t.object->type), "Boss");
  }

  // A creature that hunts or blocks the player: the enemy kinds and the coyote, not the hazards
  // tagged "Enemy" (flames, icicles) or the boss.
  bool IsCreature(const Thing& t) {
    // The boss is ruled out first, since it may carry the same tag and class folder as the
    // creatures.
    if (t.tag != game::tags::kEnemy || IsBoss(t)) return false;
    const std::string& cls = t.object->type;
    const Json* def = templates_.Find(cls);
    if (templates_.HasComponent(def, "BossProjectile")) return false;
    return cls.rfind("enemies/", 0) == 0 || cls == "items/Enemy";
  }

  // Anything on the walk that a player must deal with or may take, beyond plain fruit and milk.
  bool IsChallenge(const Thing& t) {
    if (IsBoss(t)) return false;
    // FoodFromTemplates also enters obstacles, as food with a negative effect. Without the tag
    // test they would pass for plain food and not count as challenges.
    if (options_.food.byClass.count(t.object->type) && t.tag != game::tags::kObstacle) return false;
    static const std::set<std::string> kTags = {
        std::string(game::tags::kEnemy),     std::string(game::tags::kObstacle),
        std::string(game::tags::kIceZone),   std::string(game::tags::kPlatform),
        std::string(game::tags::kHammer),    std::string(game::tags::kFireball),
        std::string(game::tags::kSkateboard)};
    if (kTags.count(t.tag)) return true;
    const std::string& cls = t.object->type;
    // Some classes count by their name, whatever tag they carry.
    if (cls.rfind("world/", 0) == 0 || cls == "items/Eggplant") return true;
    const Json* def = templates_.Find(cls);
    return templates_.HasComponent(def, "BonusTrigger");
  }

  // Challenges along the walk: each object once, pits, planks and slopes by their x range.
  void CheckDensity(const DensityRules& rules, double startX, const Thing& exit) {
    // First settles the stretch to be walked, then gathers the challenges, and last takes figures
    // and faults from the same lists, so the two agree.
    Density d;
    d.fromX = startX;
    d.toX = exit.center.x;
    d.bossLevel = IsBoss(exit);
    if (d.bossLevel) {
      // The arena is the boss's own: the walk ends at its left limit.
      for (const Thing& t : things_)
        if ((t.object->type == "enemies/BossStop" || t.name == "BossStop") && t.center.x > startX &&
            t.center.x < d.toX)
          d.toX = t.center.x;
    }
    std::vector<Challenge> all;
    std::vector<Span> ground, planks, slopes;
    TileColumns(ground, planks);
    for (const Thing& t : things_) {
      // Sloped pieces are set aside and skip the rest of the loop, so that they are counted below
      // as merged slopes and not a second time as single objects.
      bool slope = t.object->type == "player/Slope" ||
                   (t.object->shape == TiledShape::Polygon && t.tag == game::tags::kGround);
      if (slope) {
        slopes.push_back({t.minX, t.maxX});
        continue;
      }
      if (t.tag == game::tags::kGround && t.object->type != "player/OneWayPlatform")
        ground.push_back({t.minX, t.maxX});
      if (!IsChallenge(t)) continue;
      Challenge c{Describe(t), t.minX, t.maxX, IsCreature(t)};
      // A point is taken at its centre. The waypoints are applied afterwards, as they would
      // otherwise be overwritten.
      if (t.object->shape == TiledShape::Point) c.minX = c.maxX = t.center.x;
      WaypointReach(t, c.minX, c.maxX);
      all.push_back(c);
    }
    // Pieces that touch form one challenge: a hill built from three polygons counts once. Planks,
    // often one span per tile column, need this even more.
    for (const Span& s : Merged(slopes))
      all.push_back({"slope", s.a, s.b, false});
    for (const Span& s : Merged(planks))
      all.push_back({"plank", s.a, s.b, false});
    // Slopes are ground too: a pit is where neither is.
    std::vector<Span> solid = ground;
    solid.insert(solid.end(), slopes.begin(), slopes.end());
    for (const Span& pit : Uncovered(solid, d.fromX, d.toX))
      all.push_back({"pit", pit.a, pit.b, false});

    std::vector<Span> covered, enemies;
    for (const Challenge& c : all) {
      // What lies wholly outside the walk is dropped; what reaches into it counts in full.
      if (c.maxX < d.fromX || c.minX > d.toX) continue;
      d.challenges.push_back(c);
      covered.push_back({c.minX, c.maxX});
      if (c.enemy) enemies.push_back({c.minX, c.maxX});
    }
    std::sort(d.challenges.begin(), d.challenges.end(),
              [](const Challenge& l, const Challenge& r) { return l.minX < r.minX; });
    const double walk = d.toX - d.fromX;
    // A walk of 40 units with a view 8 wide is 5 screens, so 12 challenges give 2.4 a screen.
    d.screens = walk / rules.viewWidth;
    d.perScreen = d.screens > 0 ? double(d.challenges.size()) / d.screens : 0;

    auto stretches = [&](const std::vector<Span>& spans) {
      std::vector<Stretch> out;
      for (const Span& g : Uncovered(spans, d.fromX, d.toX))
        out.push_back({g.a, g.b});
      return out;
    };
    // Of equally long stretches the first stays. An empty list gives a default Stretch.
    auto longest = [](const std::vector<Stretch>& list) {
      Stretch best;
      for (const Stretch& s : list)
        if (s.Length() > best.Length()) best = s;
      return best;
    };
    auto where = [](const Stretch& s) { return "from x " + Fixed(s.from) + " to " + Fixed(s.to); };
    const std::string walkName = d.bossLevel ? "the walk to the boss" : "the walk";

    const auto empty = stretches(covered);
    d.longestEmpty = longest(empty);
    // Each stretch over the limit gets a fault of its own, while the figure in the report names
    // just the longest.
    for (const Stretch& s : empty)
      if (s.Length() > rules.longestEmpty + kTouch)
        Fault("density: nothing to deal with for " + Fixed(s.Length()) + " units " + where(s) +
              ", more than a view width (" + Fixed(rules.longestEmpty) +
              "); place a challenge there");
    if (d.perScreen < rules.perScreen)
      Fault("density: " + Fixed(d.perScreen) + " challenges a screen on " + walkName + " (" +
            std::to_string(d.challenges.size()) + " in " + Fixed(d.screens, 1) +
            " screens), fewer than " + Fixed(rules.perScreen, 1));
    // The longest stretch without an enemy is left unset if enemies cover the whole walk. It is
    // recorded even when the rules ask for no enemies, which merely silences the faults.
    const auto quiet = stretches(enemies);
    if (!quiet.empty()) d.longestNoEnemy = longest(quiet);
    if (rules.enemies)
      for (const Stretch& s : quiet)
        if (s.Length() > rules.longestNoEnemy + kTouch)
          Fault("density: no enemy for " + Fixed(s.Length()) + " units " + where(s) +
                ", more than two view widths (" + Fixed(rules.longestNoEnemy) + ")");
    // A walk that ends at a boss is exempt from the length rule.
    if (!d.bossLevel && (walk < rules.minLength - kTouch || walk > rules.maxLength + kTouch))
      Fault("length: the walk from the start to the exit is " + Fixed(walk, 1) +
            " units; a level is " + Fixed(rules.minLength, 0) + " to " + Fixed(rules.maxLength, 0) +
            " (two to three minutes at walking speed)");
    report_.density = std::move(d);
  }

  // Simulates a player walking from start to exit at constant speed without jumping. Meals are
  // lined up by position and eaten between the steps of the drain.
  void CheckBudget(double startX, double exitX) {
    struct Meal {
      double x;
      const FoodEffect* effect;  // none: an obstacle the walker runs into
    };
    std::vector<Meal> meals;
    for (const Thing& t : things_) {
      // Food behind the start or past the exit is not met on the walk.
      if (t.center.x < startX || t.center.x > exitX) continue;
      auto it = options_.food.byClass.find(t.object->type);
      // The table is asked first, so an obstacle it lists uses the effect noted there. The tag
      // decides for those it does not list.
      if (it != options_.food.byClass.end()) {
        meals.push_back({t.center.x, &it->second});
      } else if (t.tag == game::tags::kObstacle && !t.ownRules) {
        // A walker that does not jump tackles every rock (a boulder, with rules of its own, kills
        // instead).
        meals.push_back({t.center.x, nullptr});
      }
    }
    std::sort(meals.begin(), meals.end(), [](const Meal& a, const Meal& b) { return a.x < b.x; });
    // Zero or negative settings fall back to usable values: the speed is a divisor, and the loop
    // over time would not end with an interval of 0.
    const double speed = options_.walkSpeed > 0 ? options_.walkSpeed : 1;
    const double interval = options_.drainInterval > 0 ? options_.drainInterval : 3;
    const double total = (exitX - startX) / speed;
    Budget b;
    b.startX = startX;
    b.exitX = exitX;
    b.totalTime = total;
    int vitality = options_.startVitality;
    b.lowest = vitality;
    b.lowestX = startX;
    // Shared by the successive calls of eat, which go forward in time. Together with the sorting
    // this makes sure that no meal is eaten twice.
    size_t next = 0;
    auto eat = [&](double untilTime) {
      // Food reached at the same moment as a drain step is eaten first.
      for (; next < meals.size() && (meals[next].x - startX) / speed <= untilTime; ++next) {
        if (!meals[next].effect) {
          vitality -= game::FoodValues::kTackleCost;
          continue;
        }
        // A fixed value replaces the meter outright. A gain is lost while the meter is above the
        // limit, whereas a cost applies at any level.
        const FoodEffect& e = *meals[next].effect;
        if (e.set)
          vitality = *e.set;
        else if (e.add < 0 || vitality <= options_.food.addLimit)
          vitality += e.add;
        if (vitality < b.lowest) {
          b.lowest = vitality;
          b.lowestTime = (meals[next].x - startX) / speed;
          b.lowestX = meals[next].x;
        }
      }
    };
    // The meter loses one at every full interval before the exit is reached: 30 units at speed 2
    // take 15 s, so with an interval of 3 it drains at 3, 6, 9 and 12 s. The step at 15 s
    // coincides with the exit and is left out.
    for (double t = interval; t < total; t += interval) {
      eat(t);
      --vitality;
      if (vitality < b.lowest) {
        b.lowest = vitality;
        b.lowestTime = t;
        b.lowestX = startX + t * speed;
      }
      if (vitality <= 0) {
        b.runsOut = true;
        break;
      }
    }
    if (b.runsOut)
      Fault("vitality budget: the meter runs out at x " + Fixed(b.lowestX) + " (" +
            Fixed(b.lowestTime, 1) + " s from the start), " + Fixed(exitX - b.lowestX) +
            " units before the exit; place more fruit before it");
    report_.budget = b;
  }

  const TiledMap& map_;
  const Options& options_;
  Templates templates_;
  std::vector<Thing> things_;
  // The constructor replaces this once the map's own scale is known; it is the step of the walk in
  // CheckTrack and the factor for tile widths.
  double pixel_ = 1.0 / eng::kArtPixelsPerUnit;
  Report report_;
};

}  // namespace

// Walks the template folder with its subfolders and notes what touching an object of each class
// does to the meter. The result is none if the folder is missing or cannot be read to the end;
// error may be null.
std::optional<FoodTable> FoodFromTemplates(const std::string& templateDir, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(templateDir, ec)) {
    if (error) *error = templateDir + ": no such template folder";
    return std::nullopt;
  }
  FoodTable table;
  // Errors are returned in ec and not thrown. One ends the loop early, and the check after it then
  // discards the incomplete table.
  for (auto it = fs::recursive_directory_iterator(templateDir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.extension() != ".json") continue;
    std::ifstream in(path, std::ios::binary);
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) continue;  // the template check reports it
    // Yields the class name as maps write it: the path below the folder, with forward slashes on
    // every platform and no extension, as in \"items/50\".
    std::string name = path.lexically_relative(templateDir).replace_extension().generic_string();
    // Obstacles the player runs into cost vitality; the budget counts a knock at every one. A
    // boulder, an obstacle with contact rules of its own, is no knock: it kills.
    bool ownRules = false;
    for (const Json& c : j.value("components", Json::array()))
      if (c.is_object() && c.value("type", "") == "Touchable") ownRules = true;
    if (j.value("tag", "") == "Obstacle" && !ownRules)
      table.byClass[name].add = -game::FoodValues::kTackleCost;
    for (const Json& c : j.value("components", Json::array())) {
      if (!c.is_object()) continue;
      std::string type = c.value("type", "");
      if (type == "Milk") {
        // Set and not added, so the budget fills the meter whatever it held before.
        table.byClass[name].set = game::FoodValues::kFullMeter;
      } else if (type == "Fruits") {
        // The points label is a sprite named by its number: "items/50" shows "50".
        std::string label = c.value("valueText", "");
        // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the label is kept whole.
        label = label.substr(label.rfind('/') + 1);
        table.byClass[name].add = game::FoodValues::FruitUnits(label);
      }
    }
  }
  if (ec) {
    if (error) *error = templateDir + ": cannot be read (" + ec.message() + ")";
    return std::nullopt;
  }
  return table;
}

// The Checker lives for this one call, so its references to the arguments cannot outlast them.
Report CheckLevel(const eng::TiledMap& map, const Options& options) {
  return Checker(map, options).Run();
}

std::string DescribeBudget(const Budget& b) {
  return "vitality budget: lowest " + std::to_string(b.lowest) + " at x " + Fixed(b.lowestX) +
         " (" + Fixed(b.lowestTime, 1) + " s of " + Fixed(b.totalTime, 1) + " s at walking speed)";
}

std::string DescribeDensity(const Density& d) {
  std::string s = "density: " + Fixed(d.perScreen) + " challenges a screen (" +
                  std::to_string(d.challenges.size()) + " in " + Fixed(d.screens, 1) + " screens" +
                  (d.bossLevel ? " before the arena" : "") + "), longest empty stretch " +
                  Fixed(d.longestEmpty.Length()) + " (x " + Fixed(d.longestEmpty.from) + " to " +
                  Fixed(d.longestEmpty.to) + ")";
  // Left out when there is no such stretch, that is, when enemies cover the walk from end to end.
  if (d.longestNoEnemy)
    s += ", longest without an enemy " + Fixed(d.longestNoEnemy->Length()) + " (x " +
         Fixed(d.longestNoEnemy->from) + " to " + Fixed(d.longestNoEnemy->to) + ")";
  return s;
}

}  // namespace levelcheck
