/*
 * Supplies the sky shader definition: a uniforms map with the starting values listed below, plus
 * the embedded texts sky_vert and sky_frag.
 */
#include "terravox/shaders/SkyShader.h"

#include <memory>
#include <string>

#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/shaders/detail/ShaderTexts.h"

namespace terravox {

const platform::ValueMap& SkyShader::get() {
  using engine::UniformEntry;
  // Built on the first call, then returned to every caller. The map and its UniformsMap pointer
  // are shared, so any change to those uniform values is seen by all users.
  static const platform::ValueMap definition{
      {"uniforms", std::make_shared<engine::UniformsMap>(std::initializer_list<std::pair<std::string, UniformEntry>>{
                       {"luminance", UniformEntry(1.0)},
                       {"turbidity", UniformEntry(2.0)},
                       {"reileigh", UniformEntry(1.0)},
                       {"mieCoefficient", UniformEntry(0.005)},
                       {"mieDirectionalG", UniformEntry(0.8)},
                       {"sunPosition", UniformEntry(engine::Vector3(0, 0, 0))},
                       {"opacity", UniformEntry(1.0)},
                   })},
      {"vertexShader", std::string(detail::shaderText("sky_vert"))},
      {"fragmentShader", std::string(detail::shaderText("sky_frag"))},
  };
  return definition;
}

}  // namespace terravox
