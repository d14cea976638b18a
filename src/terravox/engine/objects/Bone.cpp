/*
 * Tags the node as a Bone, and its clone builds a new Bone so the kind survives cloning.
 */
#include "terravox/engine/objects/Bone.h"

#include <memory>

namespace terravox::engine {

Bone::Bone() {
  type = "Bone";
}

Object3D::Pointer Bone::clone(bool recursive) const {
  auto bone = std::make_shared<Bone>();
  bone->copy(*this, recursive);
  return bone;
}

}  // namespace terravox::engine
