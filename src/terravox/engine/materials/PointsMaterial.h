#pragma once

#include <vector>

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// Square point sprites of a size in pixels, shrinking with distance by default. The glTF and OBJ loaders build it
// for point primitives; drawn with the library's "points" shader. It has no clone of its own (cloning throws).
class PointsMaterial : public Material {
 public:
  explicit PointsMaterial(const platform::ValueMap& parameters = {});

  // The fields the copy takes after the base kind's, in order.
  static const std::vector<CopiedField>& copiedFields();
  PointsMaterial& copy(const Material& source) override;
};

}  // namespace terravox::engine
