/*
 * Does the work that line and point picking share before testing vertices. It rejects the node
 * early with its world bounding sphere grown by the threshold, then moves the ray into the node's
 * own space and scales the tolerance to match. Last, it clips the draw range to the vertices or
 * indices that exist.
 */
#include "terravox/engine/objects/detail/TolerancePick.h"

#include <algorithm>
#include <cstdint>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Sphere.h"

namespace terravox::engine::detail {

std::optional<TolerancePick> prepareTolerancePick(Object3D& node, const Raycaster& raycaster, double threshold) {
  if (!node.geometry) return std::nullopt;
  BufferGeometry& shape = *node.geometry;
  const BufferGeometry::AttributePointer position = shape.getAttribute("position");
  if (!position) return std::nullopt;
  // A missing sphere is computed here and stored on the geometry, so later picks reuse it.
  if (!shape.boundingSphere) shape.computeBoundingSphere();
  if (!shape.boundingSphere) return std::nullopt;
  Sphere sphere = *shape.boundingSphere;
  sphere.applyMatrix4(node.matrixWorld);
  // The threshold is added after the sphere is moved into world space, so it stays in world units.
  sphere.radius += threshold;
  if (!raycaster.ray.intersectsSphere(sphere)) return std::nullopt;

  TolerancePick pick;
  Matrix4 inverse = node.matrixWorld;
  inverse.invert();
  pick.localRay = raycaster.ray;
  pick.localRay.applyMatrix4(inverse);
  // Uses the node's own scale, not its world scale. For example, a scale of (2, 2, 2) and a
  // threshold of 0.1 give a local threshold of 0.05.
  const double localThreshold = threshold / ((node.scale.x + node.scale.y + node.scale.z) / 3);
  pick.localThresholdSq = localThreshold * localThreshold;

  const size_t count = shape.index ? shape.index->count() : position->count();
  const int64_t start = std::max<int64_t>(0, shape.drawRange.start);
  const int64_t end =
      std::min<int64_t>(static_cast<int64_t>(std::min<size_t>(count, INT64_MAX)), shape.drawRange.end());
  // An empty or inverted range leaves start = end = 0, so no vertex is tested.
  if (start < end) {
    pick.start = static_cast<size_t>(start);
    pick.end = static_cast<size_t>(end);
  }
  return pick;
}

}  // namespace terravox::engine::detail
