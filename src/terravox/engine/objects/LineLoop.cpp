/*
 * A Line with the LineLoop tag, which makes the inherited raycast also test the closing segment;
 * its clone keeps that kind.
 */
#include "terravox/engine/objects/LineLoop.h"

#include <utility>

namespace terravox::engine {

LineLoop::LineLoop(std::shared_ptr<BufferGeometry> geometry, MaterialSlot material)
    : Line(std::move(geometry), std::move(material)) {
  type = "LineLoop";
}

Object3D::Pointer LineLoop::clone(bool) const {
  auto line = std::make_shared<LineLoop>(geometry, material);
  line->copy(*this);
  return line;
}

}  // namespace terravox::engine
