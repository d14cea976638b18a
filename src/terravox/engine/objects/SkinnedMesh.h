#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Value.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox::engine {

class Skeleton;
class Vector3;

// A mesh deformed by a skeleton: each vertex carries up to four bone numbers ("skinIndex") and weights
// ("skinWeight"), and is drawn where the weighted bone offset matrices move it (between the bind matrix and its
// inverse). The glTF loader builds them for the game's animated characters; the renderer skins them on the GPU
// with the skeleton's bone texture; picking moves the picked vertices the same way on the CPU (boneTransform).
class SkinnedMesh : public Mesh {
 public:
  explicit SkinnedMesh(std::shared_ptr<BufferGeometry> geometry = nullptr, MaterialSlot material = nullptr);

  // Always "attached": the mesh's own world matrix is the bind space, so a mesh moved or scaled after binding is
  // placed by its bones alone and not transformed a second time.
  std::string bindMode = "attached";
  // The inverse of bindMatrix after bind and copy, and the inverse of the mesh's world matrix after every
  // world-matrix update.
  Matrix4 bindMatrixInverse;

  // Shares the skeleton and takes a copy of the bind matrix and its inverse. Throws std::invalid_argument for a
  // null skeleton.
  void bind(std::shared_ptr<Skeleton> skeleton, const Matrix4& bindMatrix);
  // Scales each vertex's four weights to sum to 1 in absolute value; all-zero weights become (1, 0, 0, 0).
  // Throws std::invalid_argument when the geometry has no "skinWeight".
  void normalizeSkinWeights();
  // Moves `target`, vertex `index`'s position in the mesh's space, to where the bones put it and returns it.
  // Throws std::out_of_range when the vertex has no skin data or names a bone the skeleton lacks (or whose node is
  // gone), and std::runtime_error when the mesh is not bound to a skeleton.
  Vector3& boneTransform(size_t index, Vector3& target) const;

  // The node's world-matrix updates, then bindMatrixInverse = the inverse of the new world matrix.
  void updateMatrixWorld(bool force = false) override;
  void updateWorldMatrix(bool updateParents, bool updateChildren) override;

  // "bindMatrix" and "bindMatrixInverse"; other names go to the node's getValue, which throws.
  platform::Value getValue(const std::string& name) override;

  // The mesh copy (no children), then the bind matrices and the source's skeleton (shared).
  Object3D& copy(const Object3D& source, bool recursive = true) override;
  // A new SkinnedMesh over this mesh's geometry and material, copied from this one.
  Pointer clone(bool recursive = true) const override;

 protected:
  VertexTransform pickingVertexTransform() const override;
};

}  // namespace terravox::engine
