/*
 * Fills shared vertex, normal, uv and index buffers face by face. Each buildPlane call appends one
 * face's grid at the running vertex offset and adds a draw group over the indices it wrote. It
 * then advances groupStart and numberOfVertices for the next face, and the buffers are applied
 * once all six faces are in.
 */
#include "terravox/engine/geometries/BoxGeometry.h"

#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

BoxGeometry::BoxGeometry(double width, double height, double depth) {
  type = "BoxGeometry";
  constexpr int widthSegments = 1;
  constexpr int heightSegments = 1;
  constexpr int depthSegments = 1;
  parameters = platform::ValueMap{{"width", width},
                                  {"height", height},
                                  {"depth", depth},
                                  {"widthSegments", widthSegments},
                                  {"heightSegments", heightSegments},
                                  {"depthSegments", depthSegments}};

  detail::GeometryBuffers buffers;
  // Each call names the face's axes, mirrors u and v by udir and vdir, and places the face at
  // planeDepth / 2, whose sign also sets the normal's. The order gives +x, -x, +y, -y, +z, -z with
  // material indices 0 to 5.
  buildPlane(buffers, "z", "y", "x", -1, -1, depth, height, width, depthSegments, heightSegments, 0);
  buildPlane(buffers, "z", "y", "x", 1, -1, depth, height, -width, depthSegments, heightSegments, 1);
  buildPlane(buffers, "x", "z", "y", 1, 1, width, depth, height, widthSegments, depthSegments, 2);
  buildPlane(buffers, "x", "z", "y", 1, -1, width, depth, -height, widthSegments, depthSegments, 3);
  buildPlane(buffers, "x", "y", "z", 1, -1, width, height, depth, widthSegments, heightSegments, 4);
  buildPlane(buffers, "x", "y", "z", -1, -1, width, height, -depth, widthSegments, heightSegments, 5);
  buffers.applyTo(*this);
}

void BoxGeometry::buildPlane(detail::GeometryBuffers& buffers, std::string_view u, std::string_view v,
                             std::string_view w, double udir, double vdir, double planeWidth, double planeHeight,
                             double planeDepth, int gridX, int gridY, int64_t materialIndex) {
  const double segmentWidth = planeWidth / gridX;
  const double segmentHeight = planeHeight / gridY;
  // Indices point into the shared buffers, so each face starts at the vertex count so far; the
  // second face begins at 4.
  const int64_t firstVertex = numberOfVertices;
  int64_t vertexCount = 0;
  int64_t indexCount = 0;

  Vector3 vector;
  for (int iy = 0; iy <= gridY; ++iy) {
    const double y = iy * segmentHeight - planeHeight / 2;
    for (int ix = 0; ix <= gridX; ++ix) {
      const double x = ix * segmentWidth - planeWidth / 2;
      vector.setP(u, x * udir);
      vector.setP(v, y * vdir);
      vector.setP(w, planeDepth / 2);
      buffers.vertices.insert(buffers.vertices.end(), {vector.x, vector.y, vector.z});
      vector.setP(u, 0);
      vector.setP(v, 0);
      vector.setP(w, planeDepth > 0 ? 1 : -1);
      buffers.normals.insert(buffers.normals.end(), {vector.x, vector.y, vector.z});
      buffers.uvs.insert(buffers.uvs.end(), {static_cast<double>(ix) / gridX, 1 - static_cast<double>(iy) / gridY});
      ++vertexCount;
    }
  }
  for (int iy = 0; iy < gridY; ++iy) {
    for (int ix = 0; ix < gridX; ++ix) {
      // a and d lie on row iy, b and c on row iy + 1. With one segment and firstVertex 0: a 0, b
      // 2, c 3, d 1, giving triangles (0, 2, 1) and (2, 3, 1).
      const int64_t a = firstVertex + ix + (gridX + 1) * iy;
      const int64_t b = firstVertex + ix + (gridX + 1) * (iy + 1);
      const int64_t c = firstVertex + (ix + 1) + (gridX + 1) * (iy + 1);
      const int64_t d = firstVertex + (ix + 1) + (gridX + 1) * iy;
      buffers.indices.insert(buffers.indices.end(), {a, b, d, b, c, d});
      indexCount += 6;
    }
  }
  // Each face's group holds six indices, so the groups start at 0, 6, ..., 30, and the box ends
  // with 24 vertices.
  addGroup(groupStart, indexCount, materialIndex);
  groupStart += indexCount;
  numberOfVertices += vertexCount;
}

}  // namespace terravox::engine
