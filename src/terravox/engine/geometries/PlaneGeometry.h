#pragma once

#include "terravox/engine/core/BufferGeometry.h"

namespace terravox::engine {

// A rectangle in the XY plane centred on the origin and facing +Z: four vertices with normals (0, 0, 1) and uvs
// from (0, 1) at the top left to (1, 0) at the bottom right, two triangles. The world's ground and water planes and
// the game layer's picture and text planes are made of it.
class PlaneGeometry : public BufferGeometry {
 public:
  PlaneGeometry(double width, double height);
};

}  // namespace terravox::engine
