#pragma once
// Orthographic camera maths for a 2-D view, without any drawing.
//
// Conventions:
//   world     units, y up; the camera's `position` is the centre of the view.
//   canvas    pixels of the 854×480 logical canvas, origin top-left, y down (what the render
//             device draws in).
//   viewport  0..1 on both axes, (0, 0) bottom-left and (1, 1) top-right of the view.
//   screen    canvas pixels with y up from the bottom-left, as the classic engine counts screen
//             positions: (0, 0) is the bottom-left corner, (854, 480) the top-right.
// The canvas is square-pixelled, so the view is as wide as the canvas's own ratio (854/480, 16:9
// rounded to whole pixels): with half-height 1.5 it shows 3 × 5.3375 units at 160 px a unit.
#include "engine/core/Math.h"
#include "engine/render/RenderDevice.h"

namespace eng {

struct OrthoCamera {
  Vec2 position;
  float orthographicSize = 1.5f;  // half the view's height, in units
  float aspect = float(kCanvasWidth) / kCanvasHeight;
  float nearClip = 0.3f;  // kept for game code that asks for it; a 2-D view ignores depth
  Vec2 canvasSize = {float(kCanvasWidth), float(kCanvasHeight)};

  // A size of zero or below would divide by zero; it reads as the smallest usable view.
  float HalfHeight() const { return orthographicSize > 1e-4f ? orthographicSize : 1e-4f; }
  float HalfWidth() const { return HalfHeight() * aspect; }
  // Canvas pixels per world unit (vertically; horizontally too when aspect matches the canvas).
  float PixelsPerUnit() const { return canvasSize.y / (2 * HalfHeight()); }

  Vec2 ViewportToWorld(float vx, float vy) const {
    return {position.x + (2 * vx - 1) * HalfWidth(), position.y + (2 * vy - 1) * HalfHeight()};
  }
  Vec2 ViewportToWorld(Vec2 v) const { return ViewportToWorld(v.x, v.y); }
  Vec2 WorldToViewport(Vec2 w) const {
    return {((w.x - position.x) / HalfWidth() + 1) * 0.5f,
            ((w.y - position.y) / HalfHeight() + 1) * 0.5f};
  }

  Vec2 WorldToCanvas(Vec2 w) const {
    Vec2 v = WorldToViewport(w);
    return {v.x * canvasSize.x, (1 - v.y) * canvasSize.y};
  }
  Vec2 CanvasToWorld(Vec2 c) const {
    return ViewportToWorld(c.x / canvasSize.x, 1 - c.y / canvasSize.y);
  }

  Vec2 ScreenToWorld(Vec2 s) const {
    return ViewportToWorld(s.x / canvasSize.x, s.y / canvasSize.y);
  }
  Vec2 WorldToScreen(Vec2 w) const {
    Vec2 v = WorldToViewport(w);
    return {v.x * canvasSize.x, v.y * canvasSize.y};
  }

  // The world rectangle the view shows.
  Rect WorldBounds() const { return {ViewportToWorld(0, 0), ViewportToWorld(1, 1)}; }
};

}  // namespace eng
