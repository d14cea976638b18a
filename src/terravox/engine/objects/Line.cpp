/*
 * Builds polyline nodes and picks them. Construction fills in a missing geometry or material and
 * sizes the morph weights, and copy and clone share geometry and material. Raycast walks the drawn
 * segments in the line's local space and keeps those near enough to the ray, reporting world
 * distances and points within the raycaster's near and far. The walk reads the type tag, so
 * LineSegments and LineLoop reuse it.
 */
#include "terravox/engine/objects/Line.h"

#include <optional>
#include <utility>

#include "terravox/engine/core/Intersection.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/core/detail/AttributePoints.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/detail/MorphTargets.h"
#include "terravox/engine/objects/detail/TolerancePick.h"

namespace terravox::engine {

Line::Line(std::shared_ptr<BufferGeometry> geometry, MaterialSlot material) {
  this->geometry = geometry ? std::move(geometry) : std::make_shared<BufferGeometry>();
  this->material = material.isNull() ? MaterialSlot(std::make_shared<LineBasicMaterial>()) : std::move(material);
  type = "Line";
  updateMorphTargets();
}

void Line::updateMorphTargets() {
  detail::updateMorphTargets(*this);
}

Object3D& Line::copy(const Object3D& source, bool) {
  Object3D::copy(source);
  material = source.material;
  geometry = source.geometry;
  return *this;
}

Object3D::Pointer Line::clone(bool) const {
  auto line = std::make_shared<Line>(geometry, material);
  line->copy(*this);
  return line;
}

void Line::raycast(const Raycaster& raycaster, std::vector<Intersection>& intersects) {
  const std::optional<detail::TolerancePick> pick =
      detail::prepareTolerancePick(*this, raycaster, raycaster.threshold("Line"));
  if (!pick) return;
  const detail::PointReader positions(*geometry->getAttribute("position"));
  std::optional<detail::IndexReader> indices;
  if (geometry->index) indices.emplace(*geometry->index);
  const auto vertexOf = [&indices](size_t i) { return indices ? indices->read(i) : i; };
  // Empty when this node is not owned by a shared_ptr; hits then carry no object.
  const std::shared_ptr<Object3D> self = weak_from_this().lock();

  Vector3 segmentStart, segmentEnd, onRay, onSegment;
  const auto testSegment = [&](size_t i, size_t a, size_t b) {
    // An index naming a vertex past the position data skips the segment.
    if (a >= positions.count() || b >= positions.count()) return;
    positions.read(a, segmentStart.x, segmentStart.y, segmentStart.z);
    positions.read(b, segmentEnd.x, segmentEnd.y, segmentEnd.z);
    const double distanceSq = pick->localRay.distanceSqToSegment(segmentStart, segmentEnd, onRay, onSegment);
    if (distanceSq > pick->localThresholdSq) return;
    // Near and far are world distances, so the closest ray point is moved to world space first.
    onRay.applyMatrix4(matrixWorld);
    const double distance = raycaster.ray.origin.distanceTo(onRay);
    if (distance < raycaster.near || distance > raycaster.far) return;
    intersects.emplace_back(distance, onSegment.applyMatrix4(matrixWorld), self, static_cast<int64_t>(i));
  };

  // Example over range [0, 5): a line tests (0,1) (1,2) (2,3) (3,4); LineSegments tests (0,1)
  // (2,3) and stops at i = 4 because 5 < 5 fails.
  const size_t step = type == "LineSegments" ? 2 : 1;
  for (size_t i = pick->start; i + 1 < pick->end; i += step) testSegment(i, vertexOf(i), vertexOf(i + 1));
  // A loop is drawn closed, so its closing segment is picked too.
  if (type == "LineLoop" && pick->end - pick->start >= 3) {
    // Range [2, 6) adds segment (5, 2), reported with index 5.
    testSegment(pick->end - 1, vertexOf(pick->end - 1), vertexOf(pick->start));
  }
}

}  // namespace terravox::engine
