#pragma once

#include <cstdint>
#include <string_view>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/geometries/detail/GeometryBuffers.h"

namespace terravox::engine {

// An axis-aligned box centred on the origin, built face by face (+x, -x, +y, -y, +z, -z), each face four vertices
// of its own with the face's outward normal, and one draw group per face with material indices 0 to 5. The cube
// render target draws the equirectangular-to-cube conversion on one.
class BoxGeometry : public BufferGeometry {
 public:
  BoxGeometry(double width, double height, double depth);

  // Running totals while the faces are built: indices (the next group's start) and vertices.
  int64_t groupStart = 0;
  int64_t numberOfVertices = 0;

 private:
  // One face: u, v and w name the components ("x", "y", "z") along the face's horizontal, vertical and normal axes.
  void buildPlane(detail::GeometryBuffers& buffers, std::string_view u, std::string_view v, std::string_view w,
                  double udir, double vdir, double planeWidth, double planeHeight, double planeDepth, int gridX,
                  int gridY, int64_t materialIndex);
};

}  // namespace terravox::engine
