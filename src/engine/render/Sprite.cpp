#include "engine/render/Sprite.h"

#include <cmath>

namespace eng {

SpriteDraw PlaceSprite(const Sprite& sprite, const SpritePlacement& placement,
                       const OrthoCamera& camera) {
  SpriteDraw draw;
  draw.texture = sprite.texture;
  draw.source = sprite.rect;
  draw.color = placement.color;
  draw.flipX = placement.flipX != (placement.scale.x < 0);
  draw.flipY = placement.flipY != (placement.scale.y < 0);
  draw.angleDegrees =
      -placement.rotationDegrees;  // anticlockwise in the world, clockwise on canvas

  float unitsToCanvas = camera.PixelsPerUnit() / sprite.pixelsPerUnit;
  draw.size = {sprite.rect.w * std::fabs(placement.scale.x) * unitsToCanvas,
               sprite.rect.h * std::fabs(placement.scale.y) * unitsToCanvas};

  // Offset from the pivot to the quad's centre, on the canvas (y down), before mirroring.
  Vec2 offset = {(0.5f - sprite.pivot.x) * draw.size.x, (0.5f - sprite.pivot.y) * draw.size.y};
  if (draw.flipX) offset.x = -offset.x;
  if (draw.flipY) offset.y = -offset.y;
  if (placement.rotationDegrees != 0) {
    // An anticlockwise turn as seen on screen, written for y-down coordinates.
    float a = placement.rotationDegrees * kDeg2Rad;
    float c = std::cos(a);
    float s = std::sin(a);
    offset = {c * offset.x + s * offset.y, -s * offset.x + c * offset.y};
  }
  draw.centre = camera.WorldToCanvas(placement.position) + offset;
  if (placement.rotationDegrees == 0) {
    // Edges on whole canvas pixels: pieces laid side by side (ground, walls) meet without a
    // hairline of the backdrop between them, as the renderer would otherwise round each edge
    // its own way.
    float left = std::round(draw.centre.x - draw.size.x * 0.5f);
    float right = std::round(draw.centre.x + draw.size.x * 0.5f);
    float top = std::round(draw.centre.y - draw.size.y * 0.5f);
    float low = std::round(draw.centre.y + draw.size.y * 0.5f);
    draw.centre = {(left + right) * 0.5f, (top + low) * 0.5f};
    draw.size = {right - left, low - top};
  }
  return draw;
}

bool TouchesCanvas(const SpriteDraw& draw) {
  float radius = 0.5f * std::sqrt(draw.size.x * draw.size.x + draw.size.y * draw.size.y);
  return draw.centre.x + radius >= 0 && draw.centre.x - radius <= kCanvasWidth &&
         draw.centre.y + radius >= 0 && draw.centre.y - radius <= kCanvasHeight;
}

}  // namespace eng
