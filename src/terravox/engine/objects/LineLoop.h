#pragma once

#include <memory>

#include "terravox/engine/objects/Line.h"

namespace terravox::engine {

// A closed polyline: the glTF loader's line-loop primitives. Drawn and picked like a line plus the segment from
// the last vertex back to the first.
class LineLoop : public Line {
 public:
  explicit LineLoop(std::shared_ptr<BufferGeometry> geometry = nullptr, MaterialSlot material = nullptr);

  // A new LineLoop over the same geometry and material, copied from this one (children cloned).
  Pointer clone(bool recursive = true) const override;
};

}  // namespace terravox::engine
