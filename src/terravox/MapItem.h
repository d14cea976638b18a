#pragma once

#include <array>
#include <string>

namespace terravox {

// One map picture of the game, calibrated between its pixels and the world: two reference points give, per axis,
// the pixel and world coordinate of the same place, so any world point maps linearly onto the picture. Pixel y
// grows downwards while world y grows to the north, which the calibration carries (a pair with falling pixel y
// and rising world y). The world assembly makes the items and hands them to `Maps`, which owns them from then
// on and fills `width` and `height` from the decoded picture. A plain value; UI thread only; throws nothing.
class MapItem {
 public:
  MapItem(std::string filename, int imagex, int imagex2, int imagey, int imagey2, double worldx, double worldx2,
          double worldy, double worldy2);

  // The picture pixel [px, py] of world point (x, y), not rounded and possibly outside the picture.
  std::array<double, 2> getImageCoordsFromWorldCoords(double x, double y) const;

  // Asset path of the picture, such as "assets/maps/world.jpg".
  std::string filename;
  int imagex;
  int imagex2;
  int imagey;
  int imagey2;
  double worldx;
  double worldx2;
  double worldy;
  double worldy2;
  // Pixel size of the picture; 0 x 0 until `Maps.init` has read it, and for good when the picture cannot be read,
  // so such an item never holds a point.
  int width = 0;
  int height = 0;
};

}  // namespace terravox
