#include "terravox/engine/objects/SkinnedMesh.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Skeleton.h"

namespace terravox::engine {

namespace {

// Moves `target` (vertex `index` in the mesh's space) by the bones: into bind space, the weighted sum of the bone
// offsets applied to it, and back. offsetOf(j) gives bone j's offset matrix, or null when there is no such bone.
// Returns why the vertex cannot be moved, or null when it was.
template <typename OffsetOf>
const char* skinVertex(const BaseBufferAttribute& skinIndex, const BaseBufferAttribute& skinWeight, size_t index,
                       const Matrix4& bindMatrix, const Matrix4& bindMatrixInverse, OffsetOf&& offsetOf,
                       Vector3& target) {
  if (index >= skinIndex.count() || index >= skinWeight.count()) return "has no skin data";
  Vector3 base = target;
  base.applyMatrix4(bindMatrix);
  target.set(0, 0, 0);
  Vector3 moved;
  for (size_t slot = 0; slot < 4; ++slot) {
    const std::optional<Number> weight = skinWeight.getComponent(index, slot);
    const std::optional<Number> bone = skinIndex.getComponent(index, slot);
    if (!weight || !bone) return "has fewer than four skin weights or bone numbers";
    const double w = weight->toDouble();
    if (w == 0) continue;
    const double number = bone->toDouble();
    const Matrix4* offset = number >= 0 && number < 4294967296.0 ? offsetOf(static_cast<size_t>(number)) : nullptr;
    if (offset == nullptr) return "names a bone the skeleton does not have";
    moved = base;
    target.addScaledVector(moved.applyMatrix4(*offset), w);
  }
  target.applyMatrix4(bindMatrixInverse);
  return nullptr;
}

}  // namespace

SkinnedMesh::SkinnedMesh(std::shared_ptr<BufferGeometry> geometry, MaterialSlot material)
    : Mesh(std::move(geometry), std::move(material)) {
  type = "SkinnedMesh";
  bindMatrix = Matrix4();
  ownWorldUpdate();
}

// The skinning shader and boneTransform take a vertex into bind space with bindMatrix, move it by the bones (whose
// world matrices already hold the mesh's placement) and bring it back with bindMatrixInverse before the model
// matrix applies; the inverse of the world matrix cancels that model matrix, so the bones place the mesh once.
void SkinnedMesh::updateMatrixWorld(bool force) {
  Object3D::updateMatrixWorld(force);
  bindMatrixInverse.copy(matrixWorld).invert();
}

void SkinnedMesh::updateWorldMatrix(bool updateParents, bool updateChildren) {
  Object3D::updateWorldMatrix(updateParents, updateChildren);
  bindMatrixInverse.copy(matrixWorld).invert();
}

void SkinnedMesh::bind(std::shared_ptr<Skeleton> newSkeleton, const Matrix4& newBindMatrix) {
  if (!newSkeleton) throw std::invalid_argument("SkinnedMesh.bind: the skeleton is null");
  skeleton = std::move(newSkeleton);
  bindMatrix = newBindMatrix;
  bindMatrixInverse.copy(newBindMatrix).invert();
}

void SkinnedMesh::normalizeSkinWeights() {
  const BufferGeometry::AttributePointer weights = geometry ? geometry->getAttribute("skinWeight") : nullptr;
  if (!weights) throw std::invalid_argument("SkinnedMesh.normalizeSkinWeights: the geometry has no skinWeight");
  for (size_t i = 0; i < weights->count(); ++i) {
    double w[4];
    for (size_t k = 0; k < 4; ++k) w[k] = weights->requireComponent(i, k).toDouble();
    const double scale = 1 / (std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2]) + std::fabs(w[3]));
    if (scale != INFINITY) {
      weights->setXYZW(i, w[0] * scale, w[1] * scale, w[2] * scale, w[3] * scale);
    } else {
      weights->setXYZW(i, 1, 0, 0, 0);
    }
  }
}

Vector3& SkinnedMesh::boneTransform(size_t index, Vector3& target) const {
  if (!skeleton) throw std::runtime_error("SkinnedMesh.boneTransform: the mesh is not bound to a skeleton");
  const BufferGeometry::AttributePointer skinIndex = geometry->getAttribute("skinIndex");
  const BufferGeometry::AttributePointer skinWeight = geometry->getAttribute("skinWeight");
  if (!skinIndex || !skinWeight) {
    throw std::out_of_range("SkinnedMesh.boneTransform: the geometry has no skinIndex and skinWeight");
  }
  Matrix4 offset;
  const auto offsetOf = [&](size_t bone) { return skeleton->boneOffset(bone, offset) ? &offset : nullptr; };
  if (const char* fault = skinVertex(*skinIndex, *skinWeight, index, bindMatrix.value_or(Matrix4()), bindMatrixInverse,
                                     offsetOf, target)) {
    throw std::out_of_range("SkinnedMesh.boneTransform: vertex " + std::to_string(index) + " " + fault);
  }
  return target;
}

Mesh::VertexTransform SkinnedMesh::pickingVertexTransform() const {
  const BufferGeometry::AttributePointer skinIndex = geometry ? geometry->getAttribute("skinIndex") : nullptr;
  const BufferGeometry::AttributePointer skinWeight = geometry ? geometry->getAttribute("skinWeight") : nullptr;
  // Without bones or skin data the vertices cannot be placed where they are drawn: nothing is hit.
  if (!skeleton || !skinIndex || !skinWeight) return [](size_t, Vector3&) { return false; };
  // Every bone's offset once per pick instead of once per vertex and weight: the same products, far fewer.
  std::vector<std::optional<Matrix4>> offsets(skeleton->boneCount());
  for (size_t j = 0; j < offsets.size(); ++j) {
    Matrix4 offset;
    if (skeleton->boneOffset(j, offset)) offsets[j] = offset;
  }
  return [skinIndex, skinWeight, offsets = std::move(offsets), bind = bindMatrix.value_or(Matrix4()),
          unbind = bindMatrixInverse](size_t vertex, Vector3& position) {
    const auto offsetOf = [&offsets](size_t bone) -> const Matrix4* {
      return bone < offsets.size() && offsets[bone] ? &*offsets[bone] : nullptr;
    };
    return skinVertex(*skinIndex, *skinWeight, vertex, bind, unbind, offsetOf, position) == nullptr;
  };
}

platform::Value SkinnedMesh::getValue(const std::string& name) {
  if (name == "bindMatrixInverse") return handleTo(bindMatrixInverse);
  return Object3D::getValue(name);
}

Object3D& SkinnedMesh::copy(const Object3D& source, bool recursive) {
  const auto* skinned = dynamic_cast<const SkinnedMesh*>(&source);
  if (skinned == nullptr) {
    throw std::invalid_argument("SkinnedMesh.copy: the source " + source.type + " is not a skinned mesh");
  }
  Mesh::copy(source, recursive);
  bindMode = "attached";
  bindMatrix = skinned->bindMatrix;
  bindMatrixInverse.copy(skinned->bindMatrixInverse);
  skeleton = skinned->skeleton;
  return *this;
}

Object3D::Pointer SkinnedMesh::clone(bool) const {
  auto mesh = std::make_shared<SkinnedMesh>(geometry, material);
  mesh->copy(*this);
  return mesh;
}

}  // namespace terravox::engine
