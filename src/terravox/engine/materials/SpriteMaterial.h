#pragma once

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// A camera-facing textured quad, transparent and fogged by default, optionally rotated and shrinking with
// distance. Sprites built without a material make their own; the game layer's labels and markers use it. Drawn with
// the library's "sprite" shader. It copies only the common settings and has no clone of its own (cloning throws).
class SpriteMaterial : public Material {
 public:
  explicit SpriteMaterial(const platform::ValueMap& parameters = {});
};

}  // namespace terravox::engine
