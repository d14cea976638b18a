/*
 * Builds triangle-mesh nodes and picks their triangles. Raycast rejects early against the world
 * bounding sphere and the local bounding box, then hands the local ray to a TrianglePicker that
 * holds the vertex readers, active morph targets and vertex transform for that one call. pickAll
 * chooses the ranges: one per group with a material list, or the whole draw range otherwise. Each
 * range is scanned three indices at a time, and hits go back to world space, filtered by near and
 * far.
 */
#include "terravox/engine/objects/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "terravox/engine/constants.h"
#include "terravox/engine/core/Intersection.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/core/detail/AttributePoints.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Ray.h"
#include "terravox/engine/math/Sphere.h"
#include "terravox/engine/math/Triangle.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/detail/MorphTargets.h"

namespace terravox::engine {

namespace {

// One morph target that moves picked vertices: its positions and its weight.
struct ActiveMorph {
  detail::PointReader positions;
  double weight;
};

// The work of one mesh raycast: the ray in the mesh's space, the readers of its vertex data and the hit list. The
// triangle loop reads vertices straight from the attribute arrays; only meshes with morph weights or bones take
// the slower path that moves each vertex.
class TrianglePicker {
 public:
  // vertexLimit_ starts at the position count and only shrinks as morph targets are added.
  TrianglePicker(const Object3D& mesh, std::shared_ptr<Object3D> self, const Raycaster& raycaster, const Ray& localRay,
                 const BaseBufferAttribute& position, std::vector<Intersection>& intersects)
      : mesh_(mesh),
        self_(std::move(self)),
        raycaster_(raycaster),
        localRay_(localRay),
        positions_(position),
        vertexLimit_(positions_.count()),
        intersects_(intersects) {}

  // Adds the morph targets whose weight is not 0; vertices past the end of one of them are not picked.
  void useMorphTargets(const std::vector<BufferGeometry::AttributePointer>& targets,
                       const std::vector<double>& influences, bool relative) {
    // Surplus targets or weights without a partner are ignored.
    const size_t count = std::min(targets.size(), influences.size());
    for (size_t i = 0; i < count; ++i) {
      if (influences[i] == 0 || !targets[i]) continue;
      morphs_.push_back(ActiveMorph{detail::PointReader(*targets[i]), influences[i]});
      // Example: 100 positions and a target of 80 set the limit to 80, so triangles using vertices
      // 80 to 99 are skipped.
      vertexLimit_ = std::min(vertexLimit_, morphs_.back().positions.count());
    }
    relativeMorphs_ = relative;
  }

  void useVertexTransform(Mesh::VertexTransform transform) { transform_ = std::move(transform); }

  // Tests the triangles (vertexOf(j), vertexOf(j + 1), vertexOf(j + 2)) for j = start, start + 3, ... as long as
  // the whole triangle lies before `end`.
  template <typename VertexOf>
  void pickRange(VertexOf vertexOf, size_t start, size_t end, int side) {
    // Decided once per range: with no morphs and no transform the raw positions are used.
    const bool moved = !morphs_.empty() || transform_;
    // Example: start 0, end 8 tests j = 0 and 3; at j = 6 only two indices remain, so the loop
    // ends.
    for (size_t j = start; j < end && end - j >= 3; j += 3) {
      const size_t a = vertexOf(j);
      const size_t b = vertexOf(j + 1);
      const size_t c = vertexOf(j + 2);
      if (a >= vertexLimit_ || b >= vertexLimit_ || c >= vertexLimit_) continue;
      if (moved) {
        if (!place(a, vertexA_) || !place(b, vertexB_) || !place(c, vertexC_)) continue;
      } else {
        positions_.read(a, vertexA_.x, vertexA_.y, vertexA_.z);
        positions_.read(b, vertexB_.x, vertexB_.y, vertexB_.z);
        positions_.read(c, vertexC_.x, vertexC_.y, vertexC_.z);
      }
      // The fourth argument culls back faces: BackSide passes the corners in reverse order with
      // culling so only back faces hit, and DoubleSide turns culling off.
      const Vector3* hit =
          side == BackSide ? localRay_.intersectTriangle(vertexC_, vertexB_, vertexA_, true, localPoint_)
                           : localRay_.intersectTriangle(vertexA_, vertexB_, vertexC_, side != DoubleSide, localPoint_);
      if (hit != nullptr) record(a, b, c);
    }
  }

 private:
  // The vertex's position after morphing and the vertex transform.
  bool place(size_t vertex, Vector3& target) {
    // target holds the base position until the summed offset is added, so every absolute target is
    // measured against the unmorphed base. Example: base (1,0,0), absolute target (3,0,0) and
    // weight 0.5 place the vertex at (2,0,0).
    positions_.read(vertex, target.x, target.y, target.z);
    if (!morphs_.empty()) {
      Vector3 offset;
      Vector3 value;
      for (const ActiveMorph& morph : morphs_) {
        morph.positions.read(vertex, value.x, value.y, value.z);
        if (!relativeMorphs_) value.sub(target);
        offset.addScaledVector(value, morph.weight);
      }
      target.add(offset);
    }
    // The transform sees the morphed position and can veto the triangle.
    return !transform_ || transform_(vertex, target);
  }

  void record(size_t a, size_t b, size_t c) {
    Vector3 worldPoint = localPoint_;
    worldPoint.applyMatrix4(mesh_.matrixWorld);
    const double distance = raycaster_.ray.origin.distanceTo(worldPoint);
    if (distance < raycaster_.near || distance > raycaster_.far) return;
    Face face{static_cast<int64_t>(a), static_cast<int64_t>(b), static_cast<int64_t>(c), Vector3(), 0};
    // The normal comes from the local, possibly moved, corners, so it is in the mesh's space, not
    // world space.
    Triangle::getNormal(vertexA_, vertexB_, vertexC_, *face.normal);
    intersects_.emplace_back(distance, worldPoint, self_, std::nullopt, std::move(face));
  }

  const Object3D& mesh_;
  std::shared_ptr<Object3D> self_;
  const Raycaster& raycaster_;
  const Ray& localRay_;
  detail::PointReader positions_;
  size_t vertexLimit_;
  std::vector<ActiveMorph> morphs_;
  bool relativeMorphs_ = false;
  Mesh::VertexTransform transform_;
  std::vector<Intersection>& intersects_;
  Vector3 vertexA_, vertexB_, vertexC_, localPoint_;
};

// [max(0, first start, second start), min(first end, second end, count)), empty when that is empty.
std::pair<size_t, size_t> clampRange(const BufferGeometry::DrawRange& first, const BufferGeometry::DrawRange& second,
                                     size_t count) {
  const int64_t start = std::max<int64_t>({0, first.start, second.start});
  // The count is capped at INT64_MAX before the signed comparison so a huge size_t cannot wrap
  // negative. Example: [6, 18), [0, 12) and count 30 give [6, 12).
  const int64_t end = std::min({first.end(), second.end(), static_cast<int64_t>(std::min<size_t>(count, INT64_MAX))});
  if (start >= end) return {0, 0};
  return {static_cast<size_t>(start), static_cast<size_t>(end)};
}

}  // namespace

Mesh::Mesh(std::shared_ptr<BufferGeometry> geometry, MaterialSlot material) {
  this->geometry = geometry ? std::move(geometry) : std::make_shared<BufferGeometry>();
  // No default material: raycast returns at once while it is null.
  this->material = std::move(material);
  type = "Mesh";
  updateMorphTargets();
}

void Mesh::updateMorphTargets() {
  detail::updateMorphTargets(*this);
}

Object3D& Mesh::copy(const Object3D& source, bool) {
  Object3D::copy(source, false);
  // When the source lacks them, this mesh's own weights and dictionary stay as they were.
  if (source.morphTargetInfluences) morphTargetInfluences = source.morphTargetInfluences;
  if (source.morphTargetDictionary) morphTargetDictionary = source.morphTargetDictionary;
  material = source.material;
  geometry = source.geometry;
  return *this;
}

Object3D::Pointer Mesh::clone(bool) const {
  auto mesh = std::make_shared<Mesh>(geometry, material);
  mesh->copy(*this);
  return mesh;
}

void Mesh::raycast(const Raycaster& raycaster, std::vector<Intersection>& intersects) {
  if (material.isNull() || !geometry) return;
  BufferGeometry& shape = *geometry;
  // The bounding sphere is computed lazily and stays cached on the shared geometry; if computing
  // leaves none, nothing is picked.
  if (!shape.boundingSphere) shape.computeBoundingSphere();
  if (!shape.boundingSphere) return;
  Sphere sphere = *shape.boundingSphere;
  sphere.applyMatrix4(matrixWorld);
  if (!raycaster.ray.intersectsSphere(sphere)) return;

  // Picking runs in the mesh's local space, so the world ray is moved by the inverse world matrix.
  Matrix4 inverse = matrixWorld;
  inverse.invert();
  Ray localRay = raycaster.ray;
  localRay.applyMatrix4(inverse);
  // The bounding box is only tested when one exists; it is never computed here.
  if (shape.boundingBox && !localRay.intersectsBox(*shape.boundingBox)) return;

  const BufferGeometry::AttributePointer position = shape.getAttribute("position");
  if (!position) return;
  TrianglePicker picker(*this, weak_from_this().lock(), raycaster, localRay, *position, intersects);
  const std::vector<BufferGeometry::AttributePointer>* morphTargets = shape.morphAttributes.find("position");
  if (morphTargets != nullptr && morphTargetInfluences) {
    picker.useMorphTargets(*morphTargets, *morphTargetInfluences, shape.morphTargetsRelative);
  }
  if (VertexTransform transform = pickingVertexTransform()) picker.useVertexTransform(std::move(transform));

  // A default draw range stands in for the group bounds when a single material covers the mesh.
  const BufferGeometry::DrawRange everything;
  const auto pickAll = [&](auto vertexOf, size_t count) {
    // With a material list only the geometry groups are scanned, so a list with no groups picks
    // nothing.
    if (material.isList()) {
      for (const BufferGeometry::DrawGroup& group : shape.groups) {
        const Material* groupMaterial = material.at(group.materialIndex);
        if (groupMaterial == nullptr) continue;
        // Each group's own start and count are clamped to the geometry's draw range and the number
        // of indices.
        const auto [start, end] = clampRange({group.start, group.count}, shape.drawRange, count);
        picker.pickRange(vertexOf, start, end, groupMaterial->side);
      }
    } else {
      const auto [start, end] = clampRange(everything, shape.drawRange, count);
      picker.pickRange(vertexOf, start, end, material.single()->side);
    }
  };
  // Indexed meshes walk the index list, bounded by its length; otherwise vertex numbers are used
  // directly.
  if (shape.index) {
    const detail::IndexReader indices(*shape.index);
    pickAll([&indices](size_t j) { return indices.read(j); }, indices.count());
  } else {
    pickAll([](size_t j) { return j; }, position->count());
  }
}

}  // namespace terravox::engine
