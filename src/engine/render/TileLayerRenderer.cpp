#include "engine/render/TileLayerRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {
namespace {

// A 2×2 matrix of 0/±1 acting on canvas offsets (y down).
struct Turn {
  int xx, xy, yx, yy;
  bool operator==(const Turn&) const = default;
  Turn Then(const Turn& next) const {  // next ∘ this
    return {next.xx * xx + next.xy * yx, next.xx * xy + next.xy * yy, next.yx * xx + next.yy * yx,
            next.yx * xy + next.yy * yy};
  }
};
constexpr Turn kIdentity{1, 0, 0, 1};
constexpr Turn kMirrorX{-1, 0, 0, 1};
constexpr Turn kMirrorY{1, 0, 0, -1};
constexpr Turn kSwapAxes{0, 1, 1, 0};
constexpr Turn kQuarterClockwise{0, -1, 1, 0};  // right becomes down on the canvas

// Canvas x of a world x and canvas y of a world y, rounded to whole canvas pixels so that
// neighbouring tiles share their edges exactly and no seam opens between them.
float SnapX(const OrthoCamera& view, float worldX) {
  return std::round(view.WorldToCanvas({worldX, 0}).x);
}
float SnapY(const OrthoCamera& view, float worldY) {
  return std::round(view.WorldToCanvas({0, worldY}).y);
}

}  // namespace

TileCell OrientTileCell(TileCell cell, bool flipHorizontal, bool flipVertical, bool flipDiagonal) {
  // Tiled swaps the axes first, then mirrors horizontally, then vertically.
  Turn want = kIdentity;
  if (flipDiagonal) want = want.Then(kSwapAxes);
  if (flipHorizontal) want = want.Then(kMirrorX);
  if (flipVertical) want = want.Then(kMirrorY);
  for (int turn = 0; turn < 2; ++turn)
    for (int mirror = 0; mirror < 4; ++mirror) {
      Turn t = kIdentity;
      if (mirror & 1) t = t.Then(kMirrorX);
      if (mirror & 2) t = t.Then(kMirrorY);
      if (turn) t = t.Then(kQuarterClockwise);
      if (t == want) {
        cell.flipX = mirror & 1;
        cell.flipY = mirror & 2;
        cell.rotate90 = turn;
        return cell;
      }
    }
  return cell;  // every one of the eight orientations is found above
}

// ---------------------------------------------------------------- LayerRenderer

void LayerRenderer::OnAttach() {
  if (auto* r = RenderSystem::Current()) r->Add(this);
}

void LayerRenderer::OnRemove() {
  if (auto* r = RenderSystem::Current()) r->Remove(this);
}

Vec2 LayerRenderer::ShiftedOrigin(const OrthoCamera& view) const {
  Vec2 at = gameObject().position();
  return {at.x + view.position.x * (1 - parallax.x), at.y + view.position.y * (1 - parallax.y)};
}

// ---------------------------------------------------------------- TileLayerRenderer

void TileLayerRenderer::Fields(FieldTable<TileLayerRenderer>& t) {
  t.Field("sortingOrder", &TileLayerRenderer::sortingOrder);
  t.Field("color", &TileLayerRenderer::color);
  t.Field("parallax", &TileLayerRenderer::parallax);
}

std::size_t TileAnimation::FrameAt(double seconds) const {
  long long total = 0;
  for (const Frame& f : frames)
    total += std::max(0, f.durationMs);
  if (total <= 0 || !(seconds >= 0)) return 0;
  // Whole milliseconds, so a long session does not drift the cycle's phase with float error.
  long long at = static_cast<long long>(std::fmod(std::floor(seconds * 1000.0), double(total)));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    at -= std::max(0, frames[i].durationMs);
    if (at < 0) return i;
  }
  return frames.size() - 1;
}

void TileLayerRenderer::SetTiles(int columns, int rows, Vec2 cellSize, Vec2 tileSize,
                                 std::vector<TileCell> cells,
                                 std::vector<TileAnimation> animations) {
  columns_ = std::max(0, columns);
  rows_ = std::max(0, rows);
  cellSize_ = cellSize;
  tileSize_ = tileSize;
  cells_ = std::move(cells);
  cells_.resize(size_t(columns_) * size_t(rows_));
  animations_ = std::move(animations);
  // A cell pointing past the animations, or at one with no frames, keeps its own picture.
  for (TileCell& cell : cells_)
    if (cell.animation >= 0 && (size_t(cell.animation) >= animations_.size() ||
                                animations_[size_t(cell.animation)].frames.empty()))
      cell.animation = -1;
  frameNow_.assign(animations_.size(), 0);
}

const TileCell& TileLayerRenderer::At(int column, int row) const {
  static const TileCell kEmpty;
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return kEmpty;
  return cells_[size_t(row) * size_t(columns_) + size_t(column)];
}

void TileLayerRenderer::Draw(RenderDevice& device, const OrthoCamera& view) const {
  if (cells_.empty() || color.a <= 0 || cellSize_.x <= 0 || cellSize_.y <= 0) return;
  Vec2 origin = ShiftedOrigin(view);
  Rect seen = view.WorldBounds();
  // Pictures taller or wider than a cell reach into neighbouring cells: widen the search by that.
  float reachX = std::max(0.0f, tileSize_.x - cellSize_.x);
  float reachY = std::max(0.0f, tileSize_.y - cellSize_.y);
  int firstColumn = int(std::floor((seen.min.x - reachX - origin.x) / cellSize_.x));
  int lastColumn = int(std::floor((seen.max.x - origin.x) / cellSize_.x));
  int firstRow = int(std::floor((origin.y - seen.max.y - reachY) / cellSize_.y));
  int lastRow = int(std::floor((origin.y - seen.min.y) / cellSize_.y));
  firstColumn = std::max(firstColumn, 0);
  firstRow = std::max(firstRow, 0);
  lastColumn = std::min(lastColumn, columns_ - 1);
  lastRow = std::min(lastRow, rows_ - 1);
  // Every edge is a whole canvas pixel counted from the layer's rounded corner and the tile's
  // index, so neighbouring tiles share their edge exactly and no seam of the backdrop shows
  // between them, whatever the camera's fraction of a pixel.
  const Vec2 corner = view.WorldToCanvas(origin);
  const float cornerX = std::round(corner.x), cornerY = std::round(corner.y);
  const Vec2 unit = view.WorldToCanvas({origin.x + 1, origin.y - 1}) - corner;
  const float cellX = cellSize_.x * unit.x, cellY = cellSize_.y * unit.y;
  const float tileX = tileSize_.x * unit.x, tileY = tileSize_.y * unit.y;
  const double now = Time::time();
  for (size_t i = 0; i < animations_.size(); ++i)
    frameNow_[i] = std::uint32_t(animations_[i].FrameAt(now));
  for (int row = firstRow; row <= lastRow; ++row) {
    const float low = cornerY + std::round(float(row + 1) * cellY);
    const float top = cornerY + std::round(float(row + 1) * cellY - tileY);
    for (int column = firstColumn; column <= lastColumn; ++column) {
      const TileCell& cell = cells_[size_t(row) * size_t(columns_) + size_t(column)];
      if (cell.Empty()) continue;
      const float left = cornerX + std::round(float(column) * cellX);
      const float right = cornerX + std::round(float(column) * cellX + tileX);
      SpriteDraw draw;
      draw.texture = cell.texture;
      draw.source = cell.source;
      if (cell.animation >= 0) {
        const size_t a = size_t(cell.animation);
        const TileAnimation::Frame& frame = animations_[a].frames[frameNow_[a]];
        draw.texture = frame.texture;
        draw.source = frame.source;
      }
      draw.centre = {(left + right) * 0.5f, (top + low) * 0.5f};
      // The device sizes the quad before turning it, so a turned tile swaps its sides.
      draw.size = cell.rotate90 ? Vec2{low - top, right - left} : Vec2{right - left, low - top};
      draw.angleDegrees = cell.rotate90 ? 90.0f : 0.0f;
      draw.flipX = cell.flipX;
      draw.flipY = cell.flipY;
      draw.color = color;
      device.DrawSprite(draw);
    }
  }
}

// ---------------------------------------------------------------- ImageLayerRenderer

void ImageLayerRenderer::Fields(FieldTable<ImageLayerRenderer>& t) {
  t.Field("sortingOrder", &ImageLayerRenderer::sortingOrder);
  t.Field("color", &ImageLayerRenderer::color);
  t.Field("parallax", &ImageLayerRenderer::parallax);
  t.Field("repeatX", &ImageLayerRenderer::repeatX);
  t.Field("repeatY", &ImageLayerRenderer::repeatY);
}

void ImageLayerRenderer::SetImage(TextureId texture, PixelSize pixels, float pixelsPerUnit) {
  texture_ = texture;
  pixels_ = pixels;
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : kArtPixelsPerUnit;
  worldSize_ = {float(pixels.width) / ppu, float(pixels.height) / ppu};
}

ImageLayerRenderer::Copies ImageLayerRenderer::CopiesInView(const OrthoCamera& view) const {
  Vec2 origin = ShiftedOrigin(view);  // the image's top-left corner
  Rect seen = view.WorldBounds();
  // The first copy that reaches into the view, and how many copies cover it.
  Copies c;
  c.firstLeft = origin.x;
  if (repeatX) {
    c.firstLeft = origin.x + std::floor((seen.min.x - origin.x) / worldSize_.x) * worldSize_.x;
    c.across = int(std::ceil((seen.max.x - c.firstLeft) / worldSize_.x));
  }
  c.firstTop = origin.y;
  if (repeatY) {
    c.firstTop = origin.y + std::ceil((seen.max.y - origin.y) / worldSize_.y) * worldSize_.y;
    c.down = int(std::ceil((c.firstTop - seen.min.y) / worldSize_.y));
  }
  // A view far smaller than the image would never need more; this also bounds a broken size.
  c.across = std::clamp(c.across, 0, 64);
  c.down = std::clamp(c.down, 0, 64);
  return c;
}

bool ImageLayerRenderer::Drawable() const {
  return texture_ != kNoTexture && color.a > 0 && worldSize_.x > 0 && worldSize_.y > 0 &&
         pixels_.width > 0 && pixels_.height > 0;
}

bool ImageLayerRenderer::CoversCanvas(const RenderDevice& device, const OrthoCamera& view) const {
  if (!Drawable() || color.a < 1 || !device.TextureOpaque(texture_)) return false;
  Copies c = CopiesInView(view);
  if (c.across <= 0 || c.down <= 0) return false;
  float left = SnapX(view, c.firstLeft);
  float right = SnapX(view, c.firstLeft + float(c.across) * worldSize_.x);
  float top = SnapY(view, c.firstTop);
  float low = SnapY(view, c.firstTop - float(c.down) * worldSize_.y);
  return left <= 0 && right >= float(kCanvasWidth) && top <= 0 && low >= float(kCanvasHeight);
}

namespace {
// The part of a picture's pixels [0, pixels) drawn over [from, to) on the canvas that shows on
// [0, canvas): whole source pixels, so the drawn part may reach a fraction of a pixel past the
// edge. False when none of it shows.
bool ClipToCanvas(float& from, float& to, int& sourceStart, int& sourceCount, int pixels,
                  float canvas) {
  float perPixel = (to - from) / float(pixels);
  if (perPixel <= 0) return false;
  int first = std::max(0, int(std::floor((0 - from) / perPixel)));
  int last = std::min(pixels, int(std::ceil((canvas - from) / perPixel)));
  if (last <= first) return false;
  sourceStart = first;
  sourceCount = last - first;
  float start = from;
  from = start + float(first) * perPixel;
  to = start + float(last) * perPixel;
  return true;
}
}  // namespace

void ImageLayerRenderer::Draw(RenderDevice& device, const OrthoCamera& view) const {
  if (!Drawable()) return;
  Copies c = CopiesInView(view);
  SpriteDraw draw;
  draw.texture = texture_;
  draw.color = color;
  for (int j = 0; j < c.down; ++j) {
    float topWorld = c.firstTop - float(j) * worldSize_.y;
    for (int i = 0; i < c.across; ++i) {
      float leftWorld = c.firstLeft + float(i) * worldSize_.x;
      float left = SnapX(view, leftWorld);
      float right = SnapX(view, leftWorld + worldSize_.x);
      float top = SnapY(view, topWorld);
      float low = SnapY(view, topWorld - worldSize_.y);
      // Only the part in view: the software renderer pays for every source pixel it is given,
      // and copies the whole picture aside first when it reaches past the canvas.
      if (!ClipToCanvas(left, right, draw.source.x, draw.source.w, pixels_.width,
                        float(kCanvasWidth)) ||
          !ClipToCanvas(top, low, draw.source.y, draw.source.h, pixels_.height,
                        float(kCanvasHeight)))
        continue;
      draw.centre = {(left + right) * 0.5f, (top + low) * 0.5f};
      draw.size = {right - left, low - top};
      device.DrawSprite(draw);
    }
  }
}

void RegisterLayerRenderComponents() {
  auto& r = ComponentRegistry::Get();
  r.Register<TileLayerRenderer>("TileLayerRenderer");
  r.Register<ImageLayerRenderer>("ImageLayerRenderer");
}

}  // namespace eng
