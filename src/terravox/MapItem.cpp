/*
 * Maps world points onto a calibrated map picture, one linear scale per axis.
 */
#include "terravox/MapItem.h"

#include <utility>

namespace terravox {

MapItem::MapItem(std::string filename, int imagex, int imagex2, int imagey, int imagey2, double worldx, double worldx2,
                 double worldy, double worldy2)
    : filename(std::move(filename)),
      imagex(imagex),
      imagex2(imagex2),
      imagey(imagey),
      imagey2(imagey2),
      worldx(worldx),
      worldx2(worldx2),
      worldy(worldy),
      worldy2(worldy2) {}

std::array<double, 2> MapItem::getImageCoordsFromWorldCoords(double x, double y) const {
  // Pixels per world unit on each axis, anchored at the second reference point.
  const double cx = (imagex2 - imagex) / (worldx2 - worldx);
  const double cy = (imagey2 - imagey) / (worldy2 - worldy);
  // Each axis is the line through the two reference points. For example, pixels 0 .. 1000 over
  // world -500 .. 500 give cx = 1, so world 0 lands at pixel 0 + (1000 - 500) = 500.
  return {cx * x + (imagex2 - cx * worldx2), cy * y + (imagey2 - cy * worldy2)};
}

}  // namespace terravox
