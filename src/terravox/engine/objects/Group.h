#pragma once

#include "terravox/engine/core/Object3D.h"

namespace terravox::engine {

// A pure container node: loaders return their models as groups, the game layer wraps sprites and planes in
// groups and the world assembly collects scenery in them. The renderer and the raycaster descend into its
// children and do nothing for the group itself. Its clone is a plain Object3D with cloned children, which the
// game layer relies on to get plain containers of selected children.
class Group : public Object3D {
 public:
  Group();
};

}  // namespace terravox::engine
