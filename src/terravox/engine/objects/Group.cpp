/*
 * Only sets the Group type tag; everything else is Object3D behaviour.
 */
#include "terravox/engine/objects/Group.h"

namespace terravox::engine {

Group::Group() {
  type = "Group";
}

}  // namespace terravox::engine
