/*
 * Generates a UV sphere ring by ring from the top pole down, with each ring holding one more
 * vertex than segments so the seam is duplicated. It records every vertex's running index in a
 * grid of rows, then walks the cells of that grid to emit two triangles per cell, dropping the
 * collapsed triangle at each pole. The filled GeometryBuffers are applied to the geometry last.
 */
#include "terravox/engine/geometries/SphereGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "terravox/engine/geometries/detail/GeometryBuffers.h"

namespace terravox::engine {

SphereGeometry::SphereGeometry(double radius, double widthSegments, double heightSegments) {
  type = "SphereGeometry";
  constexpr double phiStart = 0;
  constexpr double phiLength = 2 * std::numbers::pi;
  constexpr double thetaStart = 0;
  constexpr double thetaLength = std::numbers::pi;
  parameters = platform::ValueMap{{"radius", radius},
                                  {"widthSegments", widthSegments},
                                  {"heightSegments", heightSegments},
                                  {"phiStart", 0},
                                  {"phiLength", phiLength},
                                  {"thetaStart", 0},
                                  {"thetaLength", thetaLength}};

  // Segment counts beyond what an index can address are not meaningful; the floor keeps NaN and infinities out
  // of the integer conversion as well.
  const auto segments = [](double count, int least) {
    const double floored = std::floor(count);
    // Written as a negated comparison so a NaN, which fails every comparison, also takes the least
    // count: 2.7 floors to 2 and becomes 3 around, and so does NaN.
    if (!(floored >= least)) return least;
    // Positive infinity floors to itself and is capped here at 65535.
    return static_cast<int>(std::min(floored, 65535.0));
  };
  const int ws = segments(widthSegments, 3);
  const int hs = segments(heightSegments, 2);
  // With thetaStart 0 and thetaLength pi this is exactly pi, so the bottom-pole tests below
  // compare equal.
  const double thetaEnd = std::min(thetaStart + thetaLength, std::numbers::pi);

  detail::GeometryBuffers buffers;
  // One row of vertex indices per ring; since the index runs on, grid[iy][ix] equals iy * (ws + 1)
  // + ix.
  std::vector<std::vector<int64_t>> grid;
  int64_t index = 0;
  for (int iy = 0; iy <= hs; ++iy) {
    std::vector<int64_t> row;
    const double v = static_cast<double>(iy) / hs;
    double uOffset = 0;
    // The pole rows are a single point repeated, so their u is shifted half a segment to sit over
    // the middle of each pole triangle: with ws = 4, the top row gets +0.125 and the bottom row
    // -0.125.
    if (iy == 0 && thetaStart == 0) {
      uOffset = 0.5 / ws;
    } else if (iy == hs && thetaEnd == std::numbers::pi) {
      uOffset = -0.5 / ws;
    }
    for (int ix = 0; ix <= ws; ++ix) {
      const double u = static_cast<double>(ix) / ws;
      const double phi = phiStart + u * phiLength;
      const double theta = thetaStart + v * thetaLength;
      // At phi = 0 the ring starts on the -x side, and theta = 0 puts the first row at (0, radius,
      // 0).
      const double x = -radius * std::cos(phi) * std::sin(theta);
      const double y = radius * std::cos(theta);
      const double z = radius * std::sin(phi) * std::sin(theta);
      buffers.vertices.insert(buffers.vertices.end(), {x, y, z});
      // Divided by the length as it is: a radius of 0 gives normals that are not numbers.
      const double length = std::sqrt(x * x + y * y + z * z);
      buffers.normals.insert(buffers.normals.end(), {x / length, y / length, z / length});
      buffers.uvs.insert(buffers.uvs.end(), {u + uOffset, 1 - v});
      row.push_back(index++);
    }
    grid.push_back(std::move(row));
  }
  for (int iy = 0; iy < hs; ++iy) {
    for (int ix = 0; ix < ws; ++ix) {
      // a and b are this ring's corners and c and d the next ring's; a cell yields the triangles
      // a,b,d and b,c,d.
      const int64_t a = grid[iy][ix + 1];
      const int64_t b = grid[iy][ix];
      const int64_t c = grid[iy + 1][ix];
      const int64_t d = grid[iy + 1][ix + 1];
      // On the top row a and b are both the pole point, so a,b,d would have no area and is
      // skipped; the bottom row likewise drops b,c,d, whose c and d share the bottom pole.
      if (iy != 0 || thetaStart > 0) buffers.indices.insert(buffers.indices.end(), {a, b, d});
      if (iy != hs - 1 || thetaEnd < std::numbers::pi) buffers.indices.insert(buffers.indices.end(), {b, c, d});
    }
  }
  buffers.applyTo(*this);
}

}  // namespace terravox::engine
