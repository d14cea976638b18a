#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// A plain coloured line. Lines built without a material make their own; the glTF and OBJ loaders build it for line
// primitives. Drawn with the library's "basic" shader; fogged by default.
class LineBasicMaterial : public Material {
 public:
  explicit LineBasicMaterial(const platform::ValueMap& parameters = {});

  // The fields the copy takes after the base kind's, in order.
  static const std::vector<CopiedField>& copiedFields();
  LineBasicMaterial& copy(const Material& source) override;
  std::shared_ptr<Material> clone() const override;
};

}  // namespace terravox::engine
