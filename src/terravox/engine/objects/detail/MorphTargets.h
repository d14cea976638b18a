#pragma once

namespace terravox::engine {
class Object3D;
}

namespace terravox::engine::detail {

// Sets up a drawable node's morph state from its geometry: when the geometry's first morph-attribute list (in
// insertion order) exists, one weight of 0 per target and a dictionary from each target's name (its number as
// decimal text when it has none) to its number. A node without geometry or morph attributes keeps its fields.
void updateMorphTargets(Object3D& node);

}  // namespace terravox::engine::detail
