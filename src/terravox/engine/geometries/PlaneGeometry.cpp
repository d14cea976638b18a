/*
 * Builds a flat rectangle of one segment each way as a 2 x 2 vertex grid and two triangles, fills
 * a GeometryBuffers with positions, normals, uvs and indices, then hands it to the geometry
 * through applyTo as the last step.
 */
#include "terravox/engine/geometries/PlaneGeometry.h"

#include <cmath>

#include "terravox/engine/geometries/detail/GeometryBuffers.h"

namespace terravox::engine {

PlaneGeometry::PlaneGeometry(double width, double height) {
  type = "PlaneGeometry";
  constexpr int widthSegments = 1;
  constexpr int heightSegments = 1;
  parameters = platform::ValueMap{
      {"width", width}, {"height", height}, {"widthSegments", widthSegments}, {"heightSegments", heightSegments}};

  const int gridX = widthSegments;
  const int gridY = heightSegments;
  const double segmentWidth = width / gridX;
  const double segmentHeight = height / gridY;

  detail::GeometryBuffers buffers;
  for (int iy = 0; iy <= gridY; ++iy) {
    const double y = iy * segmentHeight - height / 2;
    for (int ix = 0; ix <= gridX; ++ix) {
      const double x = ix * segmentWidth - width / 2;
      // The row coordinate is negated so that row 0 lands at the top: with height 2, iy = 0 gives
      // y = -1, stored as +1.
      buffers.vertices.insert(buffers.vertices.end(), {x, -y, 0.0});
      buffers.normals.insert(buffers.normals.end(), {0.0, 0.0, 1.0});
      // v runs from 1 on the top row to 0 on the bottom row, so the texture is not flipped.
      buffers.uvs.insert(buffers.uvs.end(), {static_cast<double>(ix) / gridX, 1 - static_cast<double>(iy) / gridY});
    }
  }
  for (int iy = 0; iy < gridY; ++iy) {
    for (int ix = 0; ix < gridX; ++ix) {
      // Corners of one cell in rows of gridX + 1 vertices: with one segment a = 0 (top left), b =
      // 2, c = 3, d = 1, giving triangles 0,2,1 and 2,3,1, counter-clockwise seen from +Z.
      const int64_t a = ix + (gridX + 1) * iy;
      const int64_t b = ix + (gridX + 1) * (iy + 1);
      const int64_t c = (ix + 1) + (gridX + 1) * (iy + 1);
      const int64_t d = (ix + 1) + (gridX + 1) * iy;
      buffers.indices.insert(buffers.indices.end(), {a, b, d, b, c, d});
    }
  }
  buffers.applyTo(*this);
}

}  // namespace terravox::engine
