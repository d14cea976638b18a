#pragma once

#include <memory>

#include "terravox/engine/objects/Line.h"

namespace terravox::engine {

// Separate segments, one per pair of vertices: the OBJ loader's line records and the glTF loader's line
// primitives. Drawn and picked pair by pair.
class LineSegments : public Line {
 public:
  explicit LineSegments(std::shared_ptr<BufferGeometry> geometry = nullptr, MaterialSlot material = nullptr);

  // A new LineSegments over the same geometry and material, copied from this one (children cloned).
  Pointer clone(bool recursive = true) const override;
};

}  // namespace terravox::engine
