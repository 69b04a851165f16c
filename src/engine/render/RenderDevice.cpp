/*
 * Works out where the 854×480 canvas sits in a window: the tighter axis sets the scale, and the
 * space left over is split into bars on both sides.
 */
#include "engine/render/RenderDevice.h"

#include <cmath>

namespace eng {

// Mirrors SDL's own placement for a logical size (integer division and flooring included), so
// the headless device maps pointers exactly as the window does.
Letterbox ComputeLetterbox(int windowWidth, int windowHeight, ScaleMode mode) {
  Letterbox box;
  if (windowWidth <= 0 || windowHeight <= 0) return box;
  float wantAspect = float(kCanvasWidth) / kCanvasHeight;
  float realAspect = float(windowWidth) / windowHeight;
  bool widthLimited = wantAspect > realAspect;
  bool integer = mode == ScaleMode::IntegerWhenFits && windowWidth >= kCanvasWidth &&
                 windowHeight >= kCanvasHeight;
  int viewW = windowWidth;
  int viewH = windowHeight;
  if (integer) {
    // Whole division on the tighter axis gives the largest whole scale that fits both. At
    // 1920×1080 the width is tighter: 1920 / 854 = 2, the view is 1708×960, and the canvas starts
    // at x = 212 / 2 = 106, y = 120 / 2 = 60.
    box.scale = float(widthLimited ? windowWidth / kCanvasWidth : windowHeight / kCanvasHeight);
    viewW = int(std::floor(kCanvasWidth * box.scale));
    viewH = int(std::floor(kCanvasHeight * box.scale));
  } else if (std::fabs(wantAspect - realAspect) < 0.0001f) {
    box.scale = float(windowWidth) / kCanvasWidth;
  } else if (widthLimited) {
    box.scale = float(windowWidth) / kCanvasWidth;
    viewH = int(std::floor(kCanvasHeight * box.scale));
  } else {
    box.scale = float(windowHeight) / kCanvasHeight;
    viewW = int(std::floor(kCanvasWidth * box.scale));
  }
  box.x = float((windowWidth - viewW) / 2);
  box.y = float((windowHeight - viewH) / 2);
  box.width = float(viewW);
  box.height = float(viewH);
  return box;
}

}  // namespace eng
