/*
 * Packs rectangles in rows called shelves, trying several sheet widths. packRects sorts indices
 * rather than sizes, and shelfPack stores each result under its original index, so callers can
 * match rectangles to their input.
 */
#include "pixelart/AtlasPacker.h"

#include <algorithm>
#include <numeric>

namespace pixelart {

namespace {

Packing shelfPack(const std::vector<Size>& sizes, const std::vector<std::size_t>& order, int width,
                  int padding) {
  Packing p;
  p.width = width;
  p.rects.resize(sizes.size());
  int x = padding, y = padding, shelfHeight = 0;
  for (std::size_t i : order) {
    const Size s = sizes[i];
    // The second test keeps a rectangle on a shelf that is still empty, where moving down would
    // gain nothing.
    if (x + s.w + padding > width && x > padding) {
      y += shelfHeight + padding;
      x = padding;
      shelfHeight = 0;
    }
    p.rects[i] = {x, y, s.w, s.h};
    x += s.w + padding;
    shelfHeight = std::max(shelfHeight, s.h);
  }
  p.height = y + shelfHeight + padding;
  return p;
}

}  // namespace

Packing packRects(const std::vector<Size>& sizes, int padding) {
  // Even with no rectangles the sheet has a real size, 3x3 at padding 1.
  if (sizes.empty()) return {padding * 2 + 1, padding * 2 + 1, {}};
  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  // Tallest first keeps shelves tight; ties by width then index for a stable layout.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (sizes[a].h != sizes[b].h) return sizes[a].h > sizes[b].h;
    if (sizes[a].w != sizes[b].w) return sizes[a].w > sizes[b].w;
    return a < b;
  });
  int widest = 0;
  for (const Size& s : sizes)
    widest = std::max(widest, s.w);
  int width = 16;
  while (width < widest + 2 * padding)
    width *= 2;

  Packing best;
  long bestArea = -1;
  // Sizes 10x10 and 10x8 with padding 1 need two shelves at width 16, giving 16x21 = 336. Width 32
  // gives 32x12 = 384, so the first stays best, and its height 21 below 32 ends the search.
  for (; width <= 8192; width *= 2) {
    Packing p = shelfPack(sizes, order, width, padding);
    const long area = static_cast<long>(p.width) * p.height;
    // A square-ish sheet wins ties; a sheet taller than wide means the next width is worth a try.
    if (bestArea < 0 || area < bestArea ||
        (area == bestArea && std::max(p.width, p.height) < std::max(best.width, best.height))) {
      best = std::move(p);
      bestArea = area;
    }
    if (best.height < width) break;
  }
  return best;
}

}  // namespace pixelart
