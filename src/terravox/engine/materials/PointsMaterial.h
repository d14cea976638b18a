#pragma once

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// Square point sprites of a size in pixels, shrinking with distance by default. The glTF and OBJ loaders build it
// for point primitives; drawn with the library's "points" shader. It has no clone of its own (cloning throws).
class PointsMaterial : public Material {
 public:
  explicit PointsMaterial(const platform::ValueMap& parameters = {});

  PointsMaterial& copy(const Material& source) override;
};

}  // namespace terravox::engine
