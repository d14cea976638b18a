#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"

namespace terravox::addons {

// The material of the glTF specular-glossiness extension: a MeshStandardMaterial (its `type` stays
// "MeshStandardMaterial", so the renderer draws it with the standard "physical" shader) lit from a specular colour
// and a glossiness instead of metalness and roughness. The four values live in the material's own `uniforms`
// ("specular", "glossiness", "specularMap", "glossinessMap"); `onBeforeCompile` shares those entries with the
// program's uniforms and patches the physical fragment shader to read them. Built by the glTF loader's
// specular-glossiness extension; held by std::shared_ptr like every material. Construction throws what
// `Material::setValues` throws.
class GLTFMeshStandardSGMaterial : public engine::MeshStandardMaterial {
 public:
  // The standard material's defaults, then the four uniforms, then the parameters. Besides the keys setValues
  // takes, the map may hold "glossiness" (a number), "specularMap" and "glossinessMap" (textures or null).
  explicit GLTFMeshStandardSGMaterial(const platform::ValueMap& parameters = {});

  // The specular colour: the "specular" uniform's value itself.
  std::shared_ptr<engine::Color> specular() const override;
  void setSpecular(std::shared_ptr<engine::Color> value) override;
  std::shared_ptr<engine::Texture> specularMap() const override;
  void setSpecularMap(std::shared_ptr<engine::Texture> texture);
  double glossiness() const;
  void setGlossiness(double value);
  std::shared_ptr<engine::Texture> glossinessMap() const;
  void setGlossinessMap(std::shared_ptr<engine::Texture> texture);

  // What the compile hook does to a program's parameters: every entry of `uniforms` is set into the program's map
  // as the same entry object, and the physical fragment shader's roughness and metalness parts are replaced by the
  // specular-glossiness ones. An anchor the text lacks is left alone.
  void patchProgram(engine::UniformsMap& programUniforms, std::string& fragmentShader) const;
  // The hook's key, marked when a glossiness map is set: the patch then defines the map for the shader, so the
  // two cases need programs of their own.
  std::optional<std::string> customProgramCacheKey() const override;

  GLTFMeshStandardSGMaterial& copy(const engine::Material& source) override;
  std::shared_ptr<engine::Material> clone() const override;
};

}  // namespace terravox::addons
