/*
 * Reads sprite atlases, each a JSON frame list with an image, and finds sprites by "atlas/frame"
 * names. Atlas::FromJson loads the texture first, since each frame rectangle is checked against
 * its size, then builds the sprites, gives them ids and links halos. SpriteCatalogue collects
 * atlases under unique names and splits a full name to pass the look-up on to the right atlas.
 * Errors travel as one message through an optional string pointer. The sprite pointers handed out
 * refer to storage inside the atlas, so they depend on it staying alive.
 */
#include "engine/render/Atlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"

namespace eng {
namespace {

using Json = nlohmann::ordered_json;

// Sprite ids are unique across every atlas ever loaded, so identity survives reloads.
std::atomic<std::uint32_t> nextSpriteId{1};

// Carries a message from the frame helpers up to FromJson, which catches it and puts the atlas
// path in front.
struct FrameError {
  std::string what;
};

// A number written with a fraction, such as 16.0, is refused as well, because the JSON library
// stores it as floating point.
int RequireInt(const Json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer())
    throw FrameError{where + ": \"" + key + "\" must be a whole number"};
  return it->get<int>();
}

float ReadFraction(const Json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number() || !std::isfinite(it->get<double>()))
    throw FrameError{where + ": pivot \"" + key + "\" must be a number"};
  return it->get<float>();
}

// A missing flag counts as false, so exports that leave out "rotated" or "trimmed" are accepted.
bool Flag(const Json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return false;
  if (!it->is_boolean()) throw FrameError{where + ": \"" + key + "\" must be true or false"};
  return it->get<bool>();
}

// Builds one sprite from its JSON entry and throws FrameError at the first problem. The texture,
// id and halo are not set here; FromJson fills them in.
Sprite ReadFrame(const std::string& name, const Json& entry, PixelSize texture, float ppu) {
  std::string where = "frame '" + name + "'";
  if (!entry.is_object()) throw FrameError{where + " is not an object"};
  if (Flag(entry, "rotated", where))
    throw FrameError{where + " is rotated; export the atlas without rotation"};
  if (Flag(entry, "trimmed", where))
    throw FrameError{where + " is trimmed; export the atlas without trimming"};
  auto frame = entry.find("frame");
  if (frame == entry.end() || !frame->is_object())
    throw FrameError{where + " has no \"frame\" rectangle"};
  Sprite sprite;
  sprite.name = name;
  sprite.pixelsPerUnit = ppu;
  // Braced lists are evaluated left to right, so with several bad fields the message names the
  // first of x, y, w, h.
  sprite.rect = {RequireInt(*frame, "x", where), RequireInt(*frame, "y", where),
                 RequireInt(*frame, "w", where), RequireInt(*frame, "h", where)};
  const PixelRect& r = sprite.rect;
  // The right and bottom edges may touch the image border: in a 64 pixel wide image, x 48 with w
  // 16 ends at 64 and passes, while w 17 ends at 65 and is refused.
  if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > texture.width ||
      r.y + r.h > texture.height) {
    throw FrameError{where + " (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                     std::to_string(r.w) + "×" + std::to_string(r.h) + ") lies outside the " +
                     std::to_string(texture.width) + "×" + std::to_string(texture.height) +
                     " image"};
  }
  // A missing or null pivot keeps the default of Sprite. A pivot that is given needs both x and y,
  // and values outside 0 to 1 are accepted.
  if (auto pivot = entry.find("pivot"); pivot != entry.end() && !pivot->is_null()) {
    if (!pivot->is_object()) throw FrameError{where + ": \"pivot\" must be {\"x\", \"y\"}"};
    sprite.pivot = {ReadFraction(*pivot, "x", where), ReadFraction(*pivot, "y", where)};
  }
  return sprite;
}

}  // namespace

std::optional<Atlas> Atlas::Load(RenderDevice& device, const std::string& jsonPath,
                                 std::string* error) {
  auto text = ReadFileText(jsonPath);
  if (!text) {
    if (error) *error = "cannot read atlas '" + jsonPath + "'";
    return std::nullopt;
  }
  return FromJson(device, *text, jsonPath, error);
}

std::optional<Atlas> Atlas::FromJson(RenderDevice& device, std::string_view json,
                                     const std::string& jsonPath, std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<Atlas> {
    if (error) *error = "atlas '" + jsonPath + "': " + what;
    return std::nullopt;
  };
  Json root;
  try {
    root = Json::parse(json);
  } catch (const Json::parse_error& e) {
    return fail(std::string("broken JSON: ") + e.what());
  }

  const Json* frames = nullptr;
  const Json* meta = nullptr;
  // A bare array is taken as the frame list itself. It has no "meta", so the default scale and the
  // default image name apply.
  if (root.is_array()) {
    frames = &root;
  } else if (root.is_object()) {
    if (auto it = root.find("frames"); it != root.end()) frames = &*it;
    if (auto it = root.find("meta"); it != root.end()) meta = &*it;
  }
  if (!frames || !(frames->is_object() || frames->is_array()))
    return fail("no \"frames\" object or array");
  if (meta && !meta->is_object()) return fail("\"meta\" must be an object");

  Atlas atlas;
  std::filesystem::path file(jsonPath);
  atlas.path_ = jsonPath;
  atlas.name_ = file.stem().string();
  if (meta) {
    if (auto ppu = meta->find("ppu"); ppu != meta->end()) {
      if (!ppu->is_number() || !(ppu->get<double>() > 0) || !std::isfinite(ppu->get<double>()))
        return fail("\"meta.ppu\" must be a positive number");
      atlas.pixelsPerUnit_ = ppu->get<float>();
    }
  }
  // Without "meta.image", the image is the JSON path with its extension changed, so "hero.json"
  // looks for "hero.png" beside it. A name that is given is taken relative to the JSON file's
  // folder.
  std::filesystem::path image = file;
  image.replace_extension(".png");
  if (meta) {
    if (auto it = meta->find("image"); it != meta->end()) {
      if (!it->is_string() || it->get<std::string>().empty())
        return fail("\"meta.image\" must be a file name");
      image = file.parent_path() / it->get<std::string>();
    }
  }
  std::string textureError;
  atlas.texture_ = device.LoadTexture(image.string(), &textureError);
  if (atlas.texture_ == kNoTexture) return fail(textureError);
  PixelSize size = device.TextureSize(atlas.texture_);

  try {
    auto add = [&](const std::string& name, const Json& entry) {
      if (atlas.byName_.contains(name)) throw FrameError{"frame '" + name + "' appears twice"};
      Sprite sprite = ReadFrame(name, entry, size, atlas.pixelsPerUnit_);
      sprite.texture = atlas.texture_;
      // The index is taken before the push_back, so it is the place the new sprite will get.
      // Indices stay right while the list grows, when pointers to its elements might not.
      atlas.byName_.emplace(name, atlas.sprites_.size());
      atlas.sprites_.push_back(std::move(sprite));
    };
    // Two layouts are accepted: an object whose keys are the frame names, or an array whose
    // entries carry the name in "filename".
    if (frames->is_object()) {
      for (const auto& [name, entry] : frames->items())
        add(name, entry);
    } else {
      std::size_t index = 0;
      for (const Json& entry : *frames) {
        auto name = entry.is_object() ? entry.find("filename") : entry.end();
        // The object test comes first, so name is looked into only when it is the result of a real
        // search.
        if (!entry.is_object() || name == entry.end() || !name->is_string())
          throw FrameError{"frame " + std::to_string(index) + " has no \"filename\""};
        add(name->get<std::string>(), entry);
        ++index;
      }
    }
  } catch (const FrameError& e) {
    return fail(e.what);
  } catch (const Json::exception& e) {
    return fail(e.what());
  }
  if (atlas.sprites_.empty()) return fail("has no frames");
  // Ids last, so a failed load uses none.
  for (Sprite& sprite : atlas.sprites_)
    sprite.id = nextSpriteId.fetch_add(1);
  // Linked once here so a renderer finds a frame's halo without a lookup while drawing.
  for (Sprite& sprite : atlas.sprites_)
    if (auto it = atlas.byName_.find(sprite.name + "_halo"); it != atlas.byName_.end())
      sprite.halo = &atlas.sprites_[it->second];
  return atlas;
}

const Sprite* Atlas::Find(std::string_view frame, std::string* error) const {
  if (auto it = byName_.find(frame); it != byName_.end()) return &sprites_[it->second];
  if (error) *error = "atlas '" + path_ + "' has no frame '" + std::string(frame) + "'";
  return nullptr;
}

// Loads the .json files directly inside the folder, without going into subfolders. A folder with
// none succeeds and adds nothing.
bool SpriteCatalogue::LoadFolder(RenderDevice& device, const std::string& folder,
                                 std::string* error) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  }
  // A folder that cannot be opened gives an empty loop and sets ec, so this check is what tells it
  // from a folder with no atlases.
  if (ec) {
    if (error) *error = "cannot list sprite folder '" + folder + "': " + ec.message();
    return false;
  }
  // Directory order is not specified. Sorting gives the same load order each time, and with it the
  // same sprite ids and the same choice of which duplicate is reported.
  std::sort(files.begin(), files.end());
  std::vector<std::string> paths;
  for (const auto& file : files)
    paths.push_back(file.string());
  return LoadFiles(device, paths, error);
}

// Stops at the first file that fails. Atlases added before it stay in the catalogue.
bool SpriteCatalogue::LoadFiles(RenderDevice& device, const std::vector<std::string>& jsonPaths,
                                std::string* error) {
  for (const std::string& path : jsonPaths) {
    auto atlas = Atlas::Load(device, path, error);
    if (!atlas || !Add(std::move(*atlas), error)) return false;
  }
  return true;
}

// Takes over the atlas. The name must be new, because it is the first half of each sprite's full
// name; a duplicate is refused and the atlas already there is kept.
bool SpriteCatalogue::Add(Atlas atlas, std::string* error) {
  if (byName_.contains(atlas.Name())) {
    if (error) {
      *error = "atlas '" + atlas.Path() + "': another atlas is already named '" + atlas.Name() +
               "' (" + atlases_[byName_.find(atlas.Name())->second]->Path() + ")";
    }
    return false;
  }
  byName_.emplace(atlas.Name(), atlases_.size());
  // Each atlas lives in its own allocation, so pointers from FindAtlas stay valid when the list
  // grows.
  atlases_.push_back(std::make_unique<Atlas>(std::move(atlas)));
  return true;
}

const Atlas* SpriteCatalogue::FindAtlas(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : atlases_[it->second].get();
}

// Splits at the first slash, so "hero/run/0" means frame "run/0" in atlas "hero". The error text
// tells apart a name without a slash, an unknown atlas and, through Atlas::Find, an unknown frame.
const Sprite* SpriteCatalogue::Find(std::string_view atlasAndFrame, std::string* error) const {
  std::size_t slash = atlasAndFrame.find('/');
  if (slash == std::string_view::npos) {
    if (error) *error = "sprite '" + std::string(atlasAndFrame) + "' must be named \"atlas/frame\"";
    return nullptr;
  }
  std::string_view atlasName = atlasAndFrame.substr(0, slash);
  const Atlas* atlas = FindAtlas(atlasName);
  if (!atlas) {
    if (error)
      *error = "sprite '" + std::string(atlasAndFrame) + "': no atlas named '" +
               std::string(atlasName) + "'";
    return nullptr;
  }
  return atlas->Find(atlasAndFrame.substr(slash + 1), error);
}

}  // namespace eng
