#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "terravox/engine/core/BufferGeometry.h"

namespace terravox::engine {

class Material;
class Object3D;

// One draw of one object with one material, as a render list collects it: the geometry the objects manager
// returned, the geometry group of a multi-material draw (absent for a whole-geometry draw) and the sort keys.
// Render lists keep these in a pool and overwrite them from frame to frame; `id` 0 marks a cleared pool slot.
// The list holds the object, geometry and material only until its `finish` clears the unused tail.
struct RenderItem {
  int64_t id = 0;
  std::shared_ptr<Object3D> object;
  // Owned by the object; valid while `object` is held.
  BufferGeometry* geometry = nullptr;
  std::shared_ptr<Material> material;
  int64_t groupOrder = 0;
  int64_t renderOrder = 0;
  // z of the object's origin in normalised device coordinates; may be NaN (an origin on the camera plane).
  double z = 0;
  std::optional<BufferGeometry::DrawGroup> group;
};

}  // namespace terravox::engine
