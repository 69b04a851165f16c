#pragma once

#include <vector>

namespace pixelart {

struct Size {
  int w = 0;
  int h = 0;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Packing {
  int width = 0;
  int height = 0;
  std::vector<Rect> rects;  // same order as the sizes given
};

// Places rectangles on shelves with `padding` empty pixels between them and around the edge,
// so nearest sampling never bleeds a neighbour in. Tries power-of-two widths and keeps the
// smallest sheet. Deterministic: the same sizes give the same layout.
Packing packRects(const std::vector<Size>& sizes, int padding = 1);

}  // namespace pixelart
