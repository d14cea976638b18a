#pragma once

#include <memory>
#include <vector>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/MaterialSlot.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox::engine {

// A polyline through the geometry's consecutive vertices (or its index order). The glTF loader makes lines from
// line primitives and the weather draws its rain streaks as lines. It shares geometry and material with its
// clones and is picked within a distance tolerance (the raycaster's params["Line"]["threshold"], in world units).
// LineSegments and LineLoop are its kinds; picking steps by the type tag, so the kinds keep their tags.
class Line : public Object3D {
 public:
  // A null geometry becomes a new empty one, a null material a new LineBasicMaterial of its own.
  explicit Line(std::shared_ptr<BufferGeometry> geometry = nullptr, MaterialSlot material = nullptr);

  // One weight of 0 per morph target of the geometry's first morph-attribute list, and the name dictionary.
  void updateMorphTargets();

  // The node copy with clones of the children (whatever `recursive` says), then the source's own geometry and
  // material. The morph fields are not copied.
  Object3D& copy(const Object3D& source, bool recursive = true) override;
  // A new node of this kind over the same geometry and material, copied from this one (children cloned).
  Pointer clone(bool recursive = true) const override;

  // Hits on the segments whose closest approach to the ray is within the tolerance (at exactly the tolerance
  // counts): consecutive pairs for a line, pairs (0, 1), (2, 3), ... for "LineSegments", and for "LineLoop" also
  // the closing segment from the last vertex of the range back to the first. A hit's index is the position of
  // the segment's first vertex in the index (or vertex) list; its point is the nearest point on the segment.
  void raycast(const Raycaster& raycaster, std::vector<Intersection>& intersects) override;

 protected:
  bool writesGeometryToJson() const override { return true; }
};

}  // namespace terravox::engine
