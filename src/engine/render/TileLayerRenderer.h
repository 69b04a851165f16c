#pragma once
// Map layers drawn in the world: painted tile layers and (parallax) image layers. The level loader
// makes one object per layer; both kinds sort with sprites by sortingOrder, a layer drawing before
// the sprites of the same order.
#include <cstdint>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/render/OrthoCamera.h"
#include "engine/render/RenderDevice.h"

namespace eng {

// The base the render system sorts with sprites.
class LayerRenderer : public Component {
 public:
  int sortingOrder = 0;
  Color color;  // tint; alpha is the layer's opacity
  // How far the layer moves with the camera: 1 like the world, 0 fixed to the view, 0.5 at half
  // speed (a distant background).
  Vec2 parallax = {1, 1};

  // Draws what the view shows; allocates nothing.
  virtual void Draw(RenderDevice& device, const OrthoCamera& view) const = 0;
  // True when the layer hides the whole canvas for this view (opaque, no fading), so nothing
  // drawn before it needs drawing.
  virtual bool CoversCanvas(const RenderDevice&, const OrthoCamera&) const { return false; }

 protected:
  void OnAttach() override;
  void OnRemove() override;
  // Where the layer's origin appears for this view, after parallax.
  Vec2 ShiftedOrigin(const OrthoCamera& view) const;
};

// One cell of a tile layer, ready to draw: a picture from the tileset texture and how it is turned.
struct TileCell {
  TextureId texture = kNoTexture;  // kNoTexture: empty
  PixelRect source;
  // Tiled's three flip bits as the device's flips plus a quarter turn clockwise.
  bool flipX = false;
  bool flipY = false;
  bool rotate90 = false;
  // Index into the layer's animations, or -1: the picture above is then the only one.
  std::int32_t animation = -1;
  bool Empty() const { return texture == kNoTexture; }
};

// A tile that cycles through pictures on the game clock, as a tileset's animation frames say.
struct TileAnimation {
  struct Frame {
    TextureId texture = kNoTexture;
    PixelRect source;
    int durationMs = 0;
  };
  std::vector<Frame> frames;
  // The frame shown at game time `seconds`; 0 when the frames last no time at all.
  std::size_t FrameAt(double seconds) const;
};

// Tiled's horizontal, vertical and diagonal flips as (flipX, flipY, quarter turn): the device
// mirrors first, then turns clockwise about the tile's centre.
TileCell OrientTileCell(TileCell cell, bool flipHorizontal, bool flipVertical, bool flipDiagonal);

// A grid of tiles hanging down and to the right from the object's position (its top-left corner).
class TileLayerRenderer : public LayerRenderer {
 public:
  static void Fields(FieldTable<TileLayerRenderer>& t);

  // `cellSize` is the grid step in units, `tileSize` the size a tile's picture is drawn at (Tiled
  // puts a picture bigger than its cell on the cell's bottom-left corner). `cells` is row by row
  // from the top-left, columns × rows entries. A cell whose `animation` indexes `animations` draws
  // that animation's frame of the moment, turned as the cell is.
  void SetTiles(int columns, int rows, Vec2 cellSize, Vec2 tileSize, std::vector<TileCell> cells,
                std::vector<TileAnimation> animations = {});
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const TileCell& At(int column, int row) const;

  void Draw(RenderDevice& device, const OrthoCamera& view) const override;

 private:
  int columns_ = 0;
  int rows_ = 0;
  Vec2 cellSize_ = {0.2f, 0.2f};
  Vec2 tileSize_ = {0.2f, 0.2f};
  std::vector<TileCell> cells_;
  std::vector<TileAnimation> animations_;
  // Each animation's frame for the draw under way, worked out once a draw rather than per cell.
  mutable std::vector<std::uint32_t> frameNow_;
};

// One picture, placed with its top-left corner on the object's position, repeated across the view
// along the axes that repeat.
class ImageLayerRenderer : public LayerRenderer {
 public:
  bool repeatX = false;
  bool repeatY = false;
  static void Fields(FieldTable<ImageLayerRenderer>& t);

  void SetImage(TextureId texture, PixelSize pixels, float pixelsPerUnit);
  TextureId texture() const { return texture_; }

  void Draw(RenderDevice& device, const OrthoCamera& view) const override;
  bool CoversCanvas(const RenderDevice& device, const OrthoCamera& view) const override;

 private:
  struct Copies {
    float firstLeft = 0;  // world x of the left edge of the first copy in view
    float firstTop = 0;   // world y of the top edge of the first copy in view
    int across = 1;
    int down = 1;
  };
  Copies CopiesInView(const OrthoCamera& view) const;
  bool Drawable() const;

  TextureId texture_ = kNoTexture;
  PixelSize pixels_;
  Vec2 worldSize_;
};

void RegisterLayerRenderComponents();

}  // namespace eng
