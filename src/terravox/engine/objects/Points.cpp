/*
 * Builds point-cloud nodes and picks their vertices: each drawn vertex within the tolerance of the
 * local ray becomes a hit at the nearest ray point, in world space and within near and far.
 */
#include "terravox/engine/objects/Points.h"

#include <optional>
#include <utility>

#include "terravox/engine/core/Intersection.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/core/detail/AttributePoints.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/detail/MorphTargets.h"
#include "terravox/engine/objects/detail/TolerancePick.h"

namespace terravox::engine {

Points::Points(std::shared_ptr<BufferGeometry> geometry, MaterialSlot material) {
  type = "Points";
  this->geometry = geometry ? std::move(geometry) : std::make_shared<BufferGeometry>();
  this->material = std::move(material);
  updateMorphTargets();
}

void Points::updateMorphTargets() {
  detail::updateMorphTargets(*this);
}

Object3D& Points::copy(const Object3D& source, bool recursive) {
  // Unlike Line and Mesh, copy passes recursive on, so children are cloned only when asked.
  Object3D::copy(source, recursive);
  material = source.material;
  geometry = source.geometry;
  return *this;
}

Object3D::Pointer Points::clone(bool recursive) const {
  auto points = std::make_shared<Points>(geometry, material);
  points->copy(*this, recursive);
  return points;
}

void Points::raycast(const Raycaster& raycaster, std::vector<Intersection>& intersects) {
  const std::optional<detail::TolerancePick> pick =
      detail::prepareTolerancePick(*this, raycaster, raycaster.threshold("Points"));
  if (!pick) return;
  const detail::PointReader positions(*geometry->getAttribute("position"));
  std::optional<detail::IndexReader> indices;
  if (geometry->index) indices.emplace(*geometry->index);
  const std::shared_ptr<Object3D> self = weak_from_this().lock();

  Vector3 point;
  for (size_t i = pick->start; i < pick->end; ++i) {
    const size_t vertex = indices ? indices->read(i) : i;
    // An index naming a vertex past the position data is skipped.
    if (vertex >= positions.count()) continue;
    positions.read(vertex, point.x, point.y, point.z);
    // Written as a negated less-than so a NaN distance is also rejected.
    if (!(pick->localRay.distanceSqToPoint(point) < pick->localThresholdSq)) continue;
    Vector3 hit;
    // The hit lies on the ray, not at the vertex, and is moved to world space for the near and far
    // test.
    pick->localRay.closestPointToPoint(point, hit).applyMatrix4(matrixWorld);
    const double distance = raycaster.ray.origin.distanceTo(hit);
    if (distance < raycaster.near || distance > raycaster.far) continue;
    // The index reported is the vertex number, where Line reports the position in the index list.
    intersects.emplace_back(distance, hit, self, static_cast<int64_t>(vertex));
  }
}

}  // namespace terravox::engine
