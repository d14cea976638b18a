#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/MaterialSlot.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox::engine {

class Vector3;

// The node that draws a geometry as triangles, with one material or with a list of materials chosen per geometry
// group: the town terrain, the parts of glTF models, the game layer's planes, the water and fire effects and the
// renderer's own pass meshes. It keeps its morph weights in step with its geometry, shares geometry and materials
// with its clones, and answers ray picks against its triangles. SkinnedMesh is a Mesh whose vertices its bones
// move before the triangle test.
class Mesh : public Object3D {
 public:
  // Moves a picked vertex (already morphed) on to where it is drawn; returns false when it cannot, and the
  // triangle is then not tested.
  using VertexTransform = std::function<bool(size_t vertex, Vector3& position)>;

  // A null geometry becomes a new empty one; there is no default material (a null material draws and hits nothing).
  explicit Mesh(std::shared_ptr<BufferGeometry> geometry = nullptr, MaterialSlot material = nullptr);

  // One weight of 0 per morph target of the geometry's first morph-attribute list, and the name dictionary.
  void updateMorphTargets();

  // The node copy without children (whatever `recursive` says), copies of the source's morph weights and
  // dictionary when it has them, and the source's own geometry and material.
  Object3D& copy(const Object3D& source, bool recursive = true) override;
  // A new Mesh over this mesh's geometry and material, copied from this one: no children.
  Pointer clone(bool recursive = true) const override;

  // Hits on the triangles within the draw range (and, with a material list, within the groups whose material
  // exists), with each triangle's side mode taken from its material. A morphed and skinned mesh is picked where
  // its vertices are moved to. Ranges are read only as far as whole triangles lie inside them and inside the
  // attributes, so a partial last triangle or an index naming a missing vertex is skipped.
  void raycast(const Raycaster& raycaster, std::vector<Intersection>& intersects) override;

 protected:
  bool writesGeometryToJson() const override { return true; }

  // Prepared once per raycast. Empty when vertices stay where morphing puts them; skinned meshes give their bones.
  virtual VertexTransform pickingVertexTransform() const { return {}; }
};

}  // namespace terravox::engine
