#pragma once
// Sprite atlases: a PNG and a JSON frame index in the common sprite-sheet "frames" layout.
//
//   {"frames": {"walk_0": {"frame": {"x": 0, "y": 0, "w": 32, "h": 32},
//                          "pivot": {"x": 0.5, "y": 1}}, ...},
//    "meta": {"image": "hero.png", "ppu": 80}}
//
// "frames" may also be an array of {"filename": "walk_0", "frame": {...}, ...} (or the whole file
// that array). "pivot" is optional (0.5, 0.5), measured from the frame's top-left with y down.
// "meta.image" defaults to the JSON file's name with .png, beside it; "meta.ppu" to 80.
// Rotated or trimmed frames are refused rather than drawn wrong.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"

namespace eng {

// Lets string-keyed maps be searched with a string_view without building a string.
struct StringViewHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class Atlas {
 public:
  // Reads `jsonPath` and its image. On failure returns nothing and puts one message in `error`
  // that names the file (and the frame, when one frame is at fault).
  static std::optional<Atlas> Load(RenderDevice& device, const std::string& jsonPath,
                                   std::string* error = nullptr);
  // The same from JSON text already in memory; `jsonPath` names it in messages and locates the
  // image.
  static std::optional<Atlas> FromJson(RenderDevice& device, std::string_view json,
                                       const std::string& jsonPath, std::string* error = nullptr);

  Atlas(Atlas&&) = default;
  Atlas& operator=(Atlas&&) = default;
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  // The JSON file's name without folder and extension: "hero" for sprites/hero.json.
  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  TextureId Texture() const { return texture_; }
  float PixelsPerUnit() const { return pixelsPerUnit_; }

  // The frame of that name, or null with "atlas 'file' has no frame 'name'" in `error`. The
  // pointer stays valid as long as the atlas lives, moves included.
  const Sprite* Find(std::string_view frame, std::string* error = nullptr) const;
  // Every frame, in file order.
  std::span<const Sprite> Sprites() const { return sprites_; }

 private:
  Atlas() = default;
  std::string name_;
  std::string path_;
  TextureId texture_ = kNoTexture;
  float pixelsPerUnit_ = kArtPixelsPerUnit;
  std::vector<Sprite> sprites_;
  std::unordered_map<std::string, std::size_t, StringViewHash, std::equal_to<>> byName_;
};

// Every atlas of the game, found by "atlas/frame" (the frame name may itself hold slashes).
class SpriteCatalogue {
 public:
  // Loads every .json file directly in `folder`, in name order. Stops at the first broken one and
  // returns false with its message.
  bool LoadFolder(RenderDevice& device, const std::string& folder, std::string* error = nullptr);
  // Loads these atlas files in the order given (an asset root's listing), with the same rule.
  bool LoadFiles(RenderDevice& device, const std::vector<std::string>& jsonPaths,
                 std::string* error = nullptr);
  // Fails if an atlas of the same name is already there.
  bool Add(Atlas atlas, std::string* error = nullptr);

  const Atlas* FindAtlas(std::string_view name) const;
  // "hero/walk_0"; null with a message naming what is missing.
  const Sprite* Find(std::string_view atlasAndFrame, std::string* error = nullptr) const;
  std::size_t AtlasCount() const { return atlases_.size(); }

 private:
  std::vector<std::unique_ptr<Atlas>> atlases_;
  std::unordered_map<std::string, std::size_t, StringViewHash, std::equal_to<>> byName_;
};

}  // namespace eng
