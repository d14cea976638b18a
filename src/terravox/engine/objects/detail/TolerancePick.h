#pragma once

#include <cstddef>
#include <optional>

#include "terravox/engine/math/Ray.h"

namespace terravox::engine {
class Object3D;
class Raycaster;
}  // namespace terravox::engine

namespace terravox::engine::detail {

// What line and point picking share before they test their vertices: the ray in the node's own space, the
// squared tolerance in that space and the range of index (or vertex) positions to test.
struct TolerancePick {
  Ray localRay;
  // (threshold / mean of the node's own scale components)².
  double localThresholdSq = 0;
  // [start, end): the draw range clipped to the index's count, or the position count without an index.
  size_t start = 0;
  size_t end = 0;
};

// Computes the geometry's bounding sphere when it has none, and gives nothing when the ray misses that sphere in
// world space grown by `threshold`, or when the geometry has no "position" attribute.
std::optional<TolerancePick> prepareTolerancePick(Object3D& node, const Raycaster& raycaster, double threshold);

}  // namespace terravox::engine::detail
