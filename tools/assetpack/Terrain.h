#pragma once

#include <string>
#include <vector>

#include "Image.h"
#include "Random.h"

namespace assetpack {

// The island of Kelvara with the walled town of Marenta: a height field in world units (x east 0..700, y north
// 0..650, height above the sea), the town's buildings (walls and roofs around every indoor room) and the
// acropolis rock east of the town. It writes the terrain model (OBJ + MTL in scene space, where world (x, y, h)
// is scene (x, h, -y)), the textures the MTL names, and the pictures drawn from the same data: the maps and
// the detail layers.
class Terrain {
 public:
  explicit Terrain(Random& random);

  double height(double x, double y) const;
  bool roofed(double x, double y) const;

  std::string objText() const;
  std::string mtlText() const;
  // Files the MTL names, each as (file name, encoded JPEG), to sit beside it.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> materialTextures() const;
  // A top-down picture of the area: world x0..x1 across, y from y0 (top row) to y1 (bottom row).
  Image topDown(int width, int height, double x0, double x1, double y0, double y1) const;

 private:
  struct Cell {
    int column, row;
  };
  struct Edge {
    double x0, y0, x1, y1;
  };

  // Distance to the shore, positive out at sea, negative on land.
  static double seaDistance(double x, double y);
  double baseHeight(double x, double y) const;
  Rgba groundColour(double x, double y, double h, double slopeX, double slopeY) const;
  bool indoorCell(int column, int row) const;
  void planBuildings();

  double hillPhaseX_, hillPhaseY_;
  std::vector<bool> indoor_;  // building grid cells
  std::vector<Edge> walls_;
  std::vector<double> roofHeight_;
};

}  // namespace assetpack
