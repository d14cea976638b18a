#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terravox::engine {

class WebGLParameters;

// The source assembly of a program: the generated prefixes (precision, defines, uniform and attribute
// declarations, output encoding and tone mapping) and the expansion of shader bodies (chunk includes, light and
// clipping counts, unrolled loops). WebGLProgram builds its two sources with `assemble`; the operations are public
// so that they can be checked one by one.
//
// `assemble` and `resolveIncludes` throw detail::ShaderIncludeError for an include naming no chunk, a cyclic
// include, or a missing prefix chunk; WebGLProgram turns that into an unusable program.
class WebGLProgramExtra {
 public:
  struct Sources {
    std::string vertex;
    std::string fragment;
  };

  // The complete vertex and fragment sources of a record, chunks taken from ShaderChunk.
  static Sources assemble(const WebGLParameters& parameters);

  static std::string resolveIncludes(std::string_view text);
  static std::string replaceLightNums(std::string text, const WebGLParameters& parameters);
  static std::string replaceClippingPlaneNums(std::string text, const WebGLParameters& parameters);
  static std::string unrollLoops(std::string_view text);

  static std::string generatePrecision(const WebGLParameters& parameters);
  // One "#define NAME value" line per entry of the material's defines; false entries are left out.
  static std::string generateDefines(const WebGLParameters& parameters);
  static std::string generateShadowMapTypeDefine(const WebGLParameters& parameters);
  static std::string generateEnvMapTypeDefine(const WebGLParameters& parameters);
  static std::string generateEnvMapModeDefine(const WebGLParameters& parameters);
  static std::string generateEnvMapBlendingDefine(const WebGLParameters& parameters);

  // The cube-UV layout constants for a cube-UV environment map of image height `cubeUVHeight`.
  struct CubeUVSize {
    double texelWidth;
    double texelHeight;
    double maxMip;
  };
  static std::optional<CubeUVSize> generateCubeUVSize(const WebGLParameters& parameters);

  // "vec3 <name>( vec3 color ) { ... }" calling the tone-mapping function of the code; an unknown code prints
  // "ENGINE.WebGLProgram: Unsupported toneMapping: <code>" and uses the linear one.
  static std::string getToneMappingFunction(const std::string& functionName, int toneMapping);
  // "vec4 <name>( vec4 value ) { ... }" calling the output conversion of the encoding; an unknown encoding prints
  // "ENGINE.WebGLProgram: Unsupported encoding: <code>" and uses the linear one.
  static std::string getTexelEncodingFunction(const std::string& functionName, int encoding);
};

}  // namespace terravox::engine
