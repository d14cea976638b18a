#pragma once

#include "platform/Value.h"

namespace terravox::engine {

// The shared context of one JSON serialisation of a node tree or a material: one uuid-keyed map per library
// section. Nodes, geometries, materials, textures and image sources store their descriptions here so that each
// shared resource is written once, and the root call turns the non-empty maps into the output's sections.
struct Object3dMeta {
  platform::ValueMap geometries;
  platform::ValueMap materials;
  platform::ValueMap textures;
  platform::ValueMap images;
  platform::ValueMap shapes;
  platform::ValueMap skeletons;
  platform::ValueMap animations;
};

}  // namespace terravox::engine
