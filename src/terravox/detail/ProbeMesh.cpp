/*
 * Builds a median-split bounding volume hierarchy over one mesh's triangles once, then answers
 * nearest-hit queries with it. The constructor leaves the object unusable when the mesh, its
 * material or its geometry is missing, when the vertices move, or when no bounding sphere can be
 * had. Otherwise it takes the world matrix and its inverse, the world bounding sphere and the
 * local bounding box. collect gathers the triangles in pick order and tags each with that
 * position, and build then reorders them into leaves. nearest walks the tree and uses the tags to
 * break distance ties, so its answer does not depend on the tree's layout.
 */
#include "terravox/detail/ProbeMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "terravox/engine/constants.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::detail {

namespace {

// The most triangles a leaf holds; a range of four or fewer is never split.
constexpr uint32_t leafSize = 4;

// [max(0, a.start, b.start), min(a.end, b.end, count)), as the mesh pick clamps its ranges.
std::pair<size_t, size_t> clampRange(const engine::BufferGeometry::DrawRange& a,
                                     const engine::BufferGeometry::DrawRange& b, size_t count) {
  // Example: a group [6, 15) under a draw range ending at 12 over 30 indices gives [6, 12). Ranges
  // that do not overlap give the empty [0, 0).
  const int64_t start = std::max<int64_t>({0, a.start, b.start});
  const int64_t end = std::min({a.end(), b.end(), static_cast<int64_t>(std::min<size_t>(count, INT64_MAX))});
  if (start >= end) return {0, 0};
  return {static_cast<size_t>(start), static_cast<size_t>(end)};
}

// Whether the ray (t >= 0) meets the box; inclusive, with the box already widened against rounding.
bool rayMeetsBox(const double origin[3], const double direction[3], const double inverse[3], const double min[3],
                 const double max[3]) {
  double low = 0;
  double high = std::numeric_limits<double>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    // A zero direction component would make the slab products 0 times infinity, which is NaN. That
    // axis is instead decided by whether the origin lies inside its slab.
    if (direction[axis] == 0) {
      if (origin[axis] < min[axis] || origin[axis] > max[axis]) return false;
      continue;
    }
    double t0 = (min[axis] - origin[axis]) * inverse[axis];
    double t1 = (max[axis] - origin[axis]) * inverse[axis];
    if (t0 > t1) std::swap(t0, t1);
    low = std::max(low, t0);
    high = std::min(high, t1);
    if (low > high) return false;
  }
  return true;
}

}  // namespace

ProbeMesh::ProbeMesh(std::shared_ptr<engine::Mesh> mesh) : mesh_(std::move(mesh)) {
  if (!mesh_ || mesh_->material.isNull() || !mesh_->geometry) return;
  engine::BufferGeometry& shape = *mesh_->geometry;
  // Bones or active morph targets make the vertices move, which would make the snapshot below
  // stale. Such meshes stay unusable here and are left to the mesh's own pick.
  moves_ = mesh_->skeleton != nullptr || mesh_->type == "SkinnedMesh";
  if (const auto* morphs = shape.morphAttributes.find("position")) {
    if (mesh_->morphTargetInfluences && !morphs->empty()) moves_ = true;
  }
  if (moves_) return;
  if (!shape.boundingSphere) shape.computeBoundingSphere();
  // If computing the sphere still leaves none, the mesh cannot be culled the way its pick does it,
  // so it stays unusable.
  if (!shape.boundingSphere) return;
  world_ = mesh_->matrixWorld;
  inverse_ = world_;
  inverse_.invert();
  worldSphere_ = *shape.boundingSphere;
  worldSphere_.applyMatrix4(world_);
  localBox_ = shape.boundingBox;
  // collect must run before build, because build permutes triangles_ and relies on each triangle
  // already carrying its pick-order tag.
  collect();
  build();
  usable_ = true;
}

void ProbeMesh::collect() {
  const engine::BufferGeometry& shape = *mesh_->geometry;
  const auto position = shape.getAttribute("position");
  if (!position) return;
  const size_t vertexCount = position->count();
  std::vector<engine::Vector3> vertices(vertexCount);
  for (size_t i = 0; i < vertexCount; ++i) {
    // A missing coordinate becomes NaN, and buildNode later turns any node holding that vertex
    // into an unbounded leaf.
    const auto read = [](std::optional<engine::Number> value) { return value ? value->toDouble() : NAN; };
    vertices[i].set(read(position->getX(i)), read(position->getY(i)), read(position->getZ(i)));
  }
  const auto pickRange = [&](auto vertexOf, size_t start, size_t end, int side) {
    // The loop steps three indices at a time and stops when fewer than three remain, so a range of
    // 10 yields triangles at 0, 3 and 6. A triangle with an index past the vertices is skipped,
    // and the tag counts only the triangles that are kept.
    for (size_t j = start; j < end && end - j >= 3; j += 3) {
      const size_t a = vertexOf(j);
      const size_t b = vertexOf(j + 1);
      const size_t c = vertexOf(j + 2);
      if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
      triangles_.push_back(Triangle{vertices[a], vertices[b], vertices[c], side,
                                    static_cast<uint32_t>(triangles_.size())});
    }
  };
  const engine::BufferGeometry::DrawRange everything;
  const auto pickAll = [&](auto vertexOf, size_t count) {
    // With a material list, only the draw groups are picked. Each group is clamped by itself and
    // by the draw range and uses its own material's side. A group whose index has no material
    // contributes nothing.
    if (mesh_->material.isList()) {
      for (const engine::BufferGeometry::DrawGroup& group : shape.groups) {
        const engine::Material* groupMaterial = mesh_->material.at(group.materialIndex);
        if (groupMaterial == nullptr) continue;
        const auto [start, end] = clampRange({group.start, group.count}, shape.drawRange, count);
        pickRange(vertexOf, start, end, groupMaterial->side);
      }
    } else {
      const auto [start, end] = clampRange(everything, shape.drawRange, count);
      pickRange(vertexOf, start, end, mesh_->material.single()->side);
    }
  };
  if (shape.index) {
    const engine::BaseBufferAttribute& index = *shape.index;
    const size_t count = index.count();
    std::vector<size_t> indices(count);
    for (size_t i = 0; i < count; ++i) {
      const auto item = index.getX(i);
      const double value = item ? item->toDouble() : -1;
      // A missing, negative or huge index becomes the largest size_t, which the vertex-count check
      // in pickRange then rejects.
      indices[i] = value >= 0 && value < 1.8e19 ? static_cast<size_t>(value) : std::numeric_limits<size_t>::max();
    }
    pickAll([&indices](size_t j) { return indices[j]; }, count);
  } else {
    pickAll([](size_t j) { return j; }, vertexCount);
  }
}

void ProbeMesh::build() {
  if (triangles_.empty()) return;
  // The centres are computed once and then permuted in step with triangles_ as nodes split,
  // because buildNode sorts by them.
  std::vector<engine::Vector3> centres(triangles_.size());
  for (size_t i = 0; i < triangles_.size(); ++i) {
    const Triangle& t = triangles_[i];
    centres[i].set((t.a.x + t.b.x + t.c.x) / 3, (t.a.y + t.b.y + t.c.y) / 3, (t.a.z + t.b.z + t.c.z) / 3);
  }
  nodes_.reserve(2 * triangles_.size() / leafSize + 1);
  nodes_.push_back(Node{});
  buildNode(0, 0, static_cast<uint32_t>(triangles_.size()), centres);
}

void ProbeMesh::buildNode(uint32_t self, uint32_t first, uint32_t count, std::vector<engine::Vector3>& centres) {
  Node node{};
  double centreMin[3] = {INFINITY, INFINITY, INFINITY};
  double centreMax[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int axis = 0; axis < 3; ++axis) {
    node.min[axis] = INFINITY;
    node.max[axis] = -INFINITY;
  }
  // largest tracks the biggest absolute coordinate so that the pad grows with magnitude. For
  // example, coordinates up to 1000 give a pad of about 1e-3.
  double largest = 0;
  for (uint32_t i = first; i < first + count; ++i) {
    const Triangle& t = triangles_[i];
    for (const engine::Vector3* v : {&t.a, &t.b, &t.c}) {
      const double p[3] = {v->x, v->y, v->z};
      for (int axis = 0; axis < 3; ++axis) {
        node.min[axis] = std::min(node.min[axis], p[axis]);
        node.max[axis] = std::max(node.max[axis], p[axis]);
        largest = std::max(largest, std::abs(p[axis]));
      }
    }
    const double c[3] = {centres[i].x, centres[i].y, centres[i].z};
    for (int axis = 0; axis < 3; ++axis) {
      centreMin[axis] = std::min(centreMin[axis], c[axis]);
      centreMax[axis] = std::max(centreMax[axis], c[axis]);
    }
  }
  // Widened so that rounding in the box test can never drop a triangle the exact test would hit.
  const double pad = 1e-6 * (1 + largest);
  for (int axis = 0; axis < 3; ++axis) {
    node.min[axis] -= pad;
    node.max[axis] += pad;
  }
  // The split axis is the one along which the triangle centres spread widest, which is not always
  // the box's widest side.
  int axis = 0;
  for (int a = 1; a < 3; ++a) {
    if (centreMax[a] - centreMin[a] > centreMax[axis] - centreMin[axis]) axis = a;
  }
  // A NaN vertex anywhere makes its boxes NaN: the node then stays one leaf that every ray tests.
  const bool finite = std::isfinite(node.min[0] + node.min[1] + node.min[2] + node.max[0] + node.max[1] + node.max[2]);
  if (!finite) {
    for (int a = 0; a < 3; ++a) {
      node.min[a] = -INFINITY;
      node.max[a] = INFINITY;
    }
  }
  // A node becomes a leaf when it is small, unbounded, or has all its centres equal along the
  // split axis, where a median split could not separate them. For example, 10 triangles split into
  // 5 and 5, and each of those into leaves of 2 and 3.
  if (count <= leafSize || !finite || !(centreMax[axis] > centreMin[axis])) {
    node.first = first;
    node.count = count;
    nodes_[self] = node;
    return;
  }
  const uint32_t half = count / 2;
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = first + i;
  const auto key = [&](uint32_t i) { return axis == 0 ? centres[i].x : (axis == 1 ? centres[i].y : centres[i].z); };
  std::nth_element(order.begin(), order.begin() + half, order.end(),
                   [&](uint32_t l, uint32_t r) { return key(l) < key(r); });
  // The triangles and centres are copied out through `order` first, because writing them back in
  // place would overwrite entries not yet read.
  std::vector<Triangle> triangles(count);
  std::vector<engine::Vector3> movedCentres(count);
  for (uint32_t i = 0; i < count; ++i) {
    triangles[i] = triangles_[order[i]];
    movedCentres[i] = centres[order[i]];
  }
  std::copy(triangles.begin(), triangles.end(), triangles_.begin() + first);
  std::copy(movedCentres.begin(), movedCentres.end(), centres.begin() + first);

  const uint32_t children = static_cast<uint32_t>(nodes_.size());
  node.first = children;
  node.count = 0;
  nodes_[self] = node;
  nodes_.resize(nodes_.size() + 2);
  buildNode(children, first, half, centres);
  buildNode(children + 1, first + half, count - half, centres);
}

std::optional<ProbeHit> ProbeMesh::nearest(const engine::Ray& ray, double near, double far) const {
  if (!usable_ || nodes_.empty()) return std::nullopt;
  if (!ray.intersectsSphere(worldSphere_)) return std::nullopt;
  engine::Ray localRay = ray;
  localRay.applyMatrix4(inverse_);
  if (localBox_ && !localRay.intersectsBox(*localBox_)) return std::nullopt;

  const double origin[3] = {localRay.origin.x, localRay.origin.y, localRay.origin.z};
  const double direction[3] = {localRay.direction.x, localRay.direction.y, localRay.direction.z};
  // A zero component gives an infinite inverse, but rayMeetsBox never multiplies by it and tests
  // that axis by the origin alone.
  const double inverse[3] = {1 / direction[0], 1 / direction[1], 1 / direction[2]};

  std::optional<ProbeHit> best;
  uint32_t bestOrder = 0;
  engine::Vector3 localPoint;
  // The walk is depth-first from the root, and an inner node pushes both children. The order in
  // which they pop does not matter, because ties are settled by tag.
  uint32_t stack[64];
  size_t depth = 0;
  stack[depth++] = 0;
  while (depth > 0) {
    const Node& node = nodes_[stack[--depth]];
    if (!rayMeetsBox(origin, direction, inverse, node.min, node.max)) continue;
    if (node.count == 0) {
      stack[depth++] = node.first;
      stack[depth++] = node.first + 1;
      continue;
    }
    for (uint32_t i = node.first; i < node.first + node.count; ++i) {
      const Triangle& t = triangles_[i];
      // BackSide triangles are tested with their winding reversed and the culling flag set. Other
      // triangles keep their winding, with the flag set unless they are DoubleSide.
      const engine::Vector3* hit =
          t.side == engine::BackSide ? localRay.intersectTriangle(t.c, t.b, t.a, true, localPoint)
                                     : localRay.intersectTriangle(t.a, t.b, t.c, t.side != engine::DoubleSide, localPoint);
      if (hit == nullptr) continue;
      engine::Vector3 worldPoint = localPoint;
      worldPoint.applyMatrix4(world_);
      const double distance = ray.origin.distanceTo(worldPoint);
      if (distance < near || distance > far) continue;
      // A NaN best is replaced by any real distance. An exact tie goes to the lower tag, which is
      // the triangle the mesh's own pick meets first.
      if (!best || distance < best->distance || (std::isnan(best->distance) && !std::isnan(distance)) || (distance == best->distance && t.order < bestOrder)) {
        best = ProbeHit{distance, worldPoint};
        bestOrder = t.order;
      }
    }
  }
  return best;
}

}  // namespace terravox::detail
