#pragma once

namespace platform {

// An axis-aligned box in a window's logical pixels: its top-left corner and its size.
struct Rect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  // True for points inside the box; the right and bottom edges belong to the next box.
  bool contains(double x, double y) const { return x >= left && y >= top && x < left + width && y < top + height; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
