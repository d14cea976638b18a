#pragma once

#include "terravox/engine/core/BufferGeometry.h"

namespace terravox::engine {

// A UV sphere centred on the origin: rows of vertices from the top pole (0, radius, 0) down to the bottom pole, the
// seam column and the pole rows duplicated so every vertex has one uv, normals pointing away from the centre.
// Segment counts are floored and raised to at least 3 around and 2 down. A negative radius turns the triangles to
// face inwards while the normals still point outwards: the world's sky dome is such a sphere.
class SphereGeometry : public BufferGeometry {
 public:
  SphereGeometry(double radius, double widthSegments, double heightSegments);
};

}  // namespace terravox::engine
