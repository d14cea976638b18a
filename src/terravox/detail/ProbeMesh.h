#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "terravox/engine/math/Box3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Ray.h"
#include "terravox/engine/math/Sphere.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox::detail {

// The nearest hit of a probe ray: its distance from the ray's origin and its point, both in world space.
struct ProbeHit {
  double distance;
  engine::Vector3 point;
};

// One mesh of a probe group made ready for many rays: its triangles in the mesh's own frame, in the order the
// mesh's own pick tests them, under a bounding volume hierarchy. A ray is culled and transformed exactly as the
// mesh's pick does it (world bounding sphere, inverse world matrix, local bounding box), and each candidate goes
// through the same triangle test and side rule, so the nearest hit equals the ray caster's to the last bit. Probe
// groups are never updated, so the matrices are taken once. Meshes whose vertices move (morph weights, bones) are
// left to the mesh's own pick.
class ProbeMesh {
 public:
  explicit ProbeMesh(std::shared_ptr<engine::Mesh> mesh);

  // The nearest hit of the world-space ray within [near, far], or nothing.
  std::optional<ProbeHit> nearest(const engine::Ray& ray, double near, double far) const;

 private:
  struct Triangle {
    engine::Vector3 a, b, c;
    int side;
    // Position in the mesh pick's order; equal distances go to the earlier triangle, as the sorted hits do.
    uint32_t order;
  };
  struct Node {
    double min[3];
    double max[3];
    // Leaves: the triangles [first, first + count); inner nodes: count 0, children at first and first + 1.
    uint32_t first;
    uint32_t count;
  };

  void collect();
  void build();
  void buildNode(uint32_t self, uint32_t first, uint32_t count, std::vector<engine::Vector3>& centres);

  std::shared_ptr<engine::Mesh> mesh_;
  bool usable_ = false;
  bool moves_ = false;

 public:
  // Whether the mesh's vertices move (morph weights, bones); such meshes are picked by the mesh itself.
  bool moves() const { return moves_; }
  const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }

 private:
  engine::Matrix4 world_;
  engine::Matrix4 inverse_;
  engine::Sphere worldSphere_;
  std::optional<engine::Box3> localBox_;
  std::vector<Triangle> triangles_;
  std::vector<Node> nodes_;
};

}  // namespace terravox::detail
