#pragma once

#include <memory>
#include <vector>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/MaterialSlot.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox::engine {

// A point cloud: one sprite-like point per vertex. The OBJ loader makes one from point records, the glTF loader
// from point primitives. It shares geometry and material with its clones and is picked within a distance
// tolerance (the raycaster's params["Points"]["threshold"], in world units).
class Points : public Object3D {
 public:
  // A null geometry becomes a new empty one.
  explicit Points(std::shared_ptr<BufferGeometry> geometry = nullptr, MaterialSlot material = nullptr);

  // One weight of 0 per morph target of the geometry's first morph-attribute list, and the name dictionary.
  void updateMorphTargets();

  // The node copy (children cloned when recursive), then the source's own geometry and material.
  Object3D& copy(const Object3D& source, bool recursive = true) override;
  // A new Points over the same geometry and material, copied from this one.
  Pointer clone(bool recursive = true) const override;

  // Hits on the points strictly closer to the ray than the tolerance. A hit's index is the vertex number; its
  // point is the nearest point of the ray.
  void raycast(const Raycaster& raycaster, std::vector<Intersection>& intersects) override;

 protected:
  bool writesGeometryToJson() const override { return true; }
};

}  // namespace terravox::engine
