#pragma once
// A named frame of an atlas, and how one is placed on the canvas from a world position.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/OrthoCamera.h"
#include "engine/render/RenderDevice.h"

namespace eng {

struct Sprite {
  TextureId texture = kNoTexture;
  PixelRect rect;  // the frame inside the atlas texture
  // The point that sits on the object's position, as a fraction of the frame, measured from its
  // top-left corner with y down, as sprite-sheet tools write it: (0.5, 1) is the bottom centre.
  Vec2 pivot = {0.5f, 0.5f};
  float pixelsPerUnit = kArtPixelsPerUnit;
  std::string name;  // the frame's name inside its atlas
  // Unique per loaded frame, never 0 for a real one; equal sprites are the same frame.
  std::uint32_t id = 0;
  // The frame's ring of light ("NAME_halo" in the same atlas), for renderers that light a
  // figure's outline; null when the atlas has none.
  const Sprite* halo = nullptr;

  Vec2 WorldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
  bool operator==(const Sprite& o) const { return id == o.id; }
};

// Where and how a sprite sits in the world. A negative scale mirrors it, so a character faces left
// with scale.x = -1; rotation turns anticlockwise, as world angles do with y up.
struct SpritePlacement {
  Vec2 position;
  Vec2 scale = {1, 1};
  float rotationDegrees = 0;
  bool flipX = false;
  bool flipY = false;
  Color color;
};

// The canvas quad that shows `sprite` as placed, seen through `camera`: the pivot lands on the
// position, mirroring and rotation happen about the pivot.
SpriteDraw PlaceSprite(const Sprite& sprite, const SpritePlacement& placement,
                       const OrthoCamera& camera);

// Whether any part of the quad can touch the canvas (a bounding circle, cheap and conservative).
bool TouchesCanvas(const SpriteDraw& draw);

}  // namespace eng
