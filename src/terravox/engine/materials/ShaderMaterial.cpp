#include "terravox/engine/materials/ShaderMaterial.h"

#include "terravox/engine/materials/detail/CopyHelpers.h"

#include <utility>

#include "platform/Console.h"
#include "terravox/engine/detail/JsonCopy.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"

namespace terravox::engine {

namespace {

constexpr const char* kDefaultVertexShader =
    "void main() {\n"
    "  gl_Position = projectionMatrix * modelViewMatrix * vec4( position, 1.0 );\n"
    "}\n";

constexpr const char* kDefaultFragmentShader =
    "void main() {\n"
    "  gl_FragColor = vec4( 1.0, 0.0, 0.0, 1.0 );\n"
    "}\n";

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
  defaultAttributeValues = platform::ValueMap{
      {"color", platform::ValueList{1, 1, 1}}, {"uv", platform::ValueList{0, 0}}, {"uv2", platform::ValueList{0, 0}}};
  uniformsNeedUpdate = false;
  if (const platform::Value* attributes = parameters.find("attributes"); attributes && !attributes->isNull()) {
    platform::Console::print(
        "ENGINE.ShaderMaterial: attributes should now be defined in ENGINE.BufferGeometry instead.");
  }
  setValues(parameters);
}

ShaderMaterial& ShaderMaterial::copy(const Material& source) {
  std::optional<platform::ValueMap> copiedDefines = deepCopy(source.defines, "ShaderMaterial.copy defines");
  std::optional<platform::ValueMap> copiedExtensions = deepCopy(source.extensions, "ShaderMaterial.copy extensions");
  Material::copy(source);
  fragmentShader = source.fragmentShader;
  vertexShader = source.vertexShader;
  uniforms = cloneUniforms(*source.uniforms);
  defines = std::move(copiedDefines);
  wireframe = source.wireframe;
  wireframeLinewidth = source.wireframeLinewidth;
  fog = source.fog;
  lights = source.lights;
  clipping = source.clipping;
  extensions = std::move(copiedExtensions);
  return *this;
}

std::shared_ptr<Material> ShaderMaterial::clone() const {
  return detail::cloneOf(*this);
}

}  // namespace terravox::engine
