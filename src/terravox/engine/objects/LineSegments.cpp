/*
 * A Line with the LineSegments tag, which makes the inherited raycast step two vertices at a time;
 * its clone keeps that kind.
 */
#include "terravox/engine/objects/LineSegments.h"

#include <utility>

namespace terravox::engine {

LineSegments::LineSegments(std::shared_ptr<BufferGeometry> geometry, MaterialSlot material)
    : Line(std::move(geometry), std::move(material)) {
  type = "LineSegments";
}

Object3D::Pointer LineSegments::clone(bool) const {
  auto line = std::make_shared<LineSegments>(geometry, material);
  line->copy(*this);
  return line;
}

}  // namespace terravox::engine
