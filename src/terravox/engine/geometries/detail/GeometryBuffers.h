#pragma once

#include <cstdint>
#include <vector>

namespace terravox::engine {
class BufferGeometry;
}

namespace terravox::engine::detail {

// The lists a generator fills while it builds a mesh, then hands to the geometry as its "position", "normal" and
// "uv" attributes (32-bit floats) and its index.
struct GeometryBuffers {
  std::vector<int64_t> indices;
  std::vector<double> vertices;
  std::vector<double> normals;
  std::vector<double> uvs;

  // Sets the index (16-bit while every index fits) and the three attributes on the geometry.
  void applyTo(BufferGeometry& geometry) const;
};

}  // namespace terravox::engine::detail
