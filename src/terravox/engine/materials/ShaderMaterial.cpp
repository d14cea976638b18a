/*
 * Sets up a material that runs custom GLSL. Its defaults are empty defines and uniforms,
 * placeholder shaders that draw opaque red, fog, lights and clipping switched off, all extension
 * flags false and default attribute values; the parameters are applied after these. copy first
 * prepares deep copies of the source's defines and extensions, then runs the base copy and the
 * table, and finally installs cloned uniforms and the prepared copies.
 */
#include "terravox/engine/materials/ShaderMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

#include <utility>

#include "platform/Console.h"
#include "terravox/engine/detail/JsonCopy.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"

namespace terravox::engine {

namespace {

// The placeholder vertex stage only projects each position through the model-view and projection
// matrices.
constexpr const char* kDefaultVertexShader =
    "void main() {\n"
    "  gl_Position = projectionMatrix * modelViewMatrix * vec4( position, 1.0 );\n"
    "}\n";

constexpr const char* kDefaultFragmentShader =
    "void main() {\n"
    "  gl_FragColor = vec4( 1.0, 0.0, 0.0, 1.0 );\n"
    "}\n";

// A source with no map stays with no map; otherwise the map is deep-copied, and the label names
// the field in any error.
std::optional<platform::ValueMap> deepCopy(const std::optional<platform::ValueMap>& map, const char* what) {
  if (!map) return std::nullopt;
  return detail::jsonDeepCopy(*map, what);
}

}  // namespace

ShaderMaterial::ShaderMaterial(const platform::ValueMap& parameters) {
  type = "ShaderMaterial";
  defines = platform::ValueMap{};
  uniforms = std::make_shared<UniformsMap>();
  vertexShader = kDefaultVertexShader;
  fragmentShader = kDefaultFragmentShader;
  linewidth = 1;
  wireframeLinewidth = 1;
  fog = false;
  lights = false;
  clipping = false;
  extensions = platform::ValueMap{
      {"derivatives", false}, {"fragDepth", false}, {"drawBuffers", false}, {"shaderTextureLOD", false}};
  // Fallback values for the color, uv and uv2 attributes, as three or two component lists.
  defaultAttributeValues = platform::ValueMap{
      {"color", platform::ValueList{1, 1, 1}}, {"uv", platform::ValueList{0, 0}}, {"uv2", platform::ValueList{0, 0}}};
  uniformsNeedUpdate = false;
  // The note is printed only when "attributes" is present and not null; the key is still passed on
  // to setValues.
  if (const platform::Value* attributes = parameters.find("attributes"); attributes && !attributes->isNull()) {
    platform::Console::print(
        "ENGINE.ShaderMaterial: attributes should now be defined in ENGINE.BufferGeometry instead.");
  }
  setValues(parameters);
}

const std::vector<CopiedField>& ShaderMaterial::copiedFields() {
  using detail::copied;
  // The table leaves out defines, extensions and uniforms because copy handles those three
  // separately.
  static const std::vector<CopiedField> rows{
      copied("fragmentShader"),     copied("vertexShader"), copied("wireframe"),
      copied("wireframeLinewidth"), copied("fog"),          copied("lights"),
      copied("clipping"),
  };
  return rows;
}

ShaderMaterial& ShaderMaterial::copy(const Material& source) {
  // The independent copies first: a deep copy that fails must fail before anything changes.
  std::optional<platform::ValueMap> copiedDefines = deepCopy(source.defines, "ShaderMaterial.copy defines");
  std::optional<platform::ValueMap> copiedExtensions = deepCopy(source.extensions, "ShaderMaterial.copy extensions");
  Material::copy(source);
  detail::copyFields(*this, source, copiedFields());
  // The copy gets its own uniforms map in place of the source's.
  uniforms = cloneUniforms(*source.uniforms);
  // The prepared copies are moved in after Material::copy, so they replace anything the base copy
  // wrote to defines and extensions.
  defines = std::move(copiedDefines);
  extensions = std::move(copiedExtensions);
  return *this;
}

std::shared_ptr<Material> ShaderMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
