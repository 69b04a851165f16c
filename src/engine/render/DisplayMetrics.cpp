/*
 * Converts a window's pixel size and its display's DPI into millimetres per UI unit, and keeps one
 * such value in a global. Measuring stores nothing: a result reaches UiMillimetres only through
 * SetUiMillimetres.
 */
#include "engine/render/DisplayMetrics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/RenderDevice.h"

namespace eng {
namespace {
float g_millimetres = 0;
}

float MillimetresPerUiUnit(float pixelsPerInch, int width, int height) {
  // Written as a negation so that a NaN density is rejected too.
  if (!(pixelsPerInch > 0) || width <= 0 || height <= 0) return 0;
  // The tighter axis sets the scale: 1708×960 gives 2, and at 160 pixels per inch 2 / 160 * 25.4 =
  // 0.3175 mm.
  float pixelsPerUnit =
      std::min(float(width) / float(kCanvasWidth), float(height) / float(kCanvasHeight));
  return pixelsPerUnit / pixelsPerInch * 25.4f;
}

float UiMillimetres() {
  return g_millimetres;
}

void SetUiMillimetres(float millimetresPerUnit) {
  g_millimetres =
      std::isfinite(millimetresPerUnit) && millimetresPerUnit > 0 ? millimetresPerUnit : 0;
}

float MeasureUiMillimetres(std::uint32_t windowId) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (!window) return 0;
  int display = SDL_GetWindowDisplayIndex(window);
  float diagonal = 0, horizontal = 0, vertical = 0;
  if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) != 0) return 0;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  return MillimetresPerUiUnit(vertical > 0 ? vertical : diagonal, w, h);
}

}  // namespace eng
