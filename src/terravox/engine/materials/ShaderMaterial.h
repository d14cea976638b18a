#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/materials/Material.h"

namespace terravox::engine {

// A material with its own GLSL and its own uniforms: the sky, water, reflector, refractor and fire effects, and the
// renderer's cube-map conversion. It takes part in fog, lights and clipping only when asked to. Without shaders it
// draws opaque red.
class ShaderMaterial : public Material {
 public:
  // A parameter map holding "attributes" first prints a note that attributes now belong to the geometry; the key
  // then fails in setValue like any unknown key.
  explicit ShaderMaterial(const platform::ValueMap& parameters = {});

  // The uniforms are cloned (cloneUniforms: textures shared, colours, vectors and matrices copied); defines and
  // extensions are deep copies. Throws std::invalid_argument, before changing anything, when the source's
  // userData, defines or extensions hold an engine object.
  // The fields the copy takes after the base kind's, in order.
  static const std::vector<CopiedField>& copiedFields();
  ShaderMaterial& copy(const Material& source) override;
  std::shared_ptr<Material> clone() const override;
};

}  // namespace terravox::engine
