#pragma once

#include "terravox/engine/core/Object3D.h"

namespace terravox::engine {

// A joint of a skinned model: a plain scene node of its own kind, so that the glTF loader, the skeleton clone
// utility and the game layer (which hangs wielded objects on bones found by name) can tell joints apart. The
// animation mixer moves bones; a Skeleton lists them.
class Bone : public Object3D {
 public:
  Bone();

  // A new Bone copied from this one, with clones of the children when recursive.
  Pointer clone(bool recursive = true) const override;
};

}  // namespace terravox::engine
