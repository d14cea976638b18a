/*
 * Turns a parameter record into complete vertex and fragment sources. assemble builds each source
 * as a version line, a block of GLSL 3 compatibility defines, a generated prefix of precision,
 * defines and declarations, and then the expanded body. Bodies are expanded in a fixed order:
 * chunk includes, light counts, clipping counts, then loop unrolling. The small generators each
 * map one record field to a define name or a GLSL helper function. A missing chunk raises
 * detail::ShaderIncludeError, which the caller turns into a failed program.
 */
#include "terravox/engine/renderers/webgl/WebGLProgramExtra.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/engine/renderers/shaders/ShaderChunk.h"
#include "terravox/engine/renderers/webgl/WebGLParameters.h"
#include "terravox/engine/renderers/webgl/detail/ShaderSourceText.h"

namespace terravox::engine {

namespace {

// A disabled flag yields an empty string, and joinLines drops empty entries, so a disabled define
// leaves no blank line in the prefix.
std::string define(bool on, const std::string& name) { return on ? "#define " + name : std::string(); }

std::string defineValue(bool on, const std::string& name, const std::string& value) {
  return on ? "#define " + name + " " + value : std::string();
}

// Non-empty entries joined with newlines.
std::string joinLines(const std::vector<std::string>& entries) {
  std::string out;
  bool first = true;
  for (const std::string& entry : entries) {
    // The skip happens before the separator is added, so empty entries never produce doubled
    // newlines.
    if (entry.empty()) continue;
    if (!first) out += '\n';
    out += entry;
    first = false;
  }
  return out;
}

// Unlike joinLines, this keeps empty entries, so an empty string becomes a blank line.
std::string join(std::initializer_list<std::string_view> lines) {
  std::string out;
  bool first = true;
  for (std::string_view line : lines) {
    if (!first) out += '\n';
    out += line;
    first = false;
  }
  return out;
}

// Returns a reference into ShaderChunk's storage. A missing name throws instead of yielding empty
// text, so a prefix never quietly lacks a chunk.
const std::string& requiredChunk(const std::string& name) {
  const std::string* chunk = ShaderChunk::get(name);
  if (!chunk) throw detail::ShaderIncludeError("Missing shader chunk " + name);
  return *chunk;
}

}  // namespace

std::string WebGLProgramExtra::resolveIncludes(std::string_view text) {
  // ShaderChunk::get is handed each include name; a null result is how an unknown name reaches
  // detail::resolveIncludes.
  return detail::resolveIncludes(text, [](std::string_view name) { return ShaderChunk::get(name); });
}

std::string WebGLProgramExtra::replaceLightNums(std::string text, const WebGLParameters& p) {
  // Each placeholder becomes the decimal count from the record wherever it appears; with three
  // directional lights, NUM_DIR_LIGHTS becomes 3.
  detail::replaceAll(text, "NUM_DIR_LIGHTS", std::to_string(p.numDirLights));
  detail::replaceAll(text, "NUM_SPOT_LIGHTS", std::to_string(p.numSpotLights));
  detail::replaceAll(text, "NUM_RECT_AREA_LIGHTS", std::to_string(p.numRectAreaLights));
  detail::replaceAll(text, "NUM_POINT_LIGHTS", std::to_string(p.numPointLights));
  detail::replaceAll(text, "NUM_HEMI_LIGHTS", std::to_string(p.numHemiLights));
  detail::replaceAll(text, "NUM_DIR_LIGHT_SHADOWS", std::to_string(p.numDirLightShadows));
  detail::replaceAll(text, "NUM_SPOT_LIGHT_SHADOWS", std::to_string(p.numSpotLightShadows));
  detail::replaceAll(text, "NUM_POINT_LIGHT_SHADOWS", std::to_string(p.numPointLightShadows));
  return text;
}

std::string WebGLProgramExtra::replaceClippingPlaneNums(std::string text, const WebGLParameters& p) {
  detail::replaceAll(text, "NUM_CLIPPING_PLANES", std::to_string(p.numClippingPlanes));
  // The union count is the planes that are not intersection planes: 6 planes with 2 intersections
  // give UNION_CLIPPING_PLANES 4.
  detail::replaceAll(text, "UNION_CLIPPING_PLANES", std::to_string(p.numClippingPlanes - p.numClipIntersection));
  return text;
}

std::string WebGLProgramExtra::unrollLoops(std::string_view text) { return detail::unrollLoops(text); }

std::string WebGLProgramExtra::generatePrecision(const WebGLParameters& p) {
  // For example, "highp" gives "precision highp float;\nprecision highp int;\n#define
  // HIGH_PRECISION". Any precision string other than the three listed gets the two precision lines
  // and no extra define.
  std::string text = "precision " + p.precision + " float;\nprecision " + p.precision + " int;";
  if (p.precision == "highp") {
    text += "\n#define HIGH_PRECISION";
  } else if (p.precision == "mediump") {
    text += "\n#define MEDIUM_PRECISION";
  } else if (p.precision == "lowp") {
    text += "\n#define LOW_PRECISION";
  }
  return text;
}

std::string WebGLProgramExtra::generateDefines(const WebGLParameters& p) {
  // A record without a defines map yields "", which joinLines then drops.
  if (!p.defines) return "";
  std::vector<std::string> lines;
  for (const auto& [name, value] : *p.defines) {
    // Only a boolean false is skipped; every other value is written in its text form.
    if (value.isBool() && !value.asBool()) continue;
    lines.push_back("#define " + name + " " + value.toString());
  }
  return joinLines(lines);
}

std::string WebGLProgramExtra::generateShadowMapTypeDefine(const WebGLParameters& p) {
  // Codes 1 to 3 select the filtered kinds; 0 and any unknown code fall back to the basic one.
  switch (p.shadowMapType) {
    case 1:
      return "SHADOWMAP_TYPE_PCF";
    case 2:
      return "SHADOWMAP_TYPE_PCF_SOFT";
    case 3:
      return "SHADOWMAP_TYPE_VSM";
    default:
      return "SHADOWMAP_TYPE_BASIC";
  }
}

std::string WebGLProgramExtra::generateEnvMapTypeDefine(const WebGLParameters& p) {
  // Only an env map with mapping 306 uses the cube-UV layout; everything else, including no env
  // map, reads as a cube map. Both prefixes emit this only when envMap is set.
  return p.envMap && p.envMapMode == 306 ? "ENVMAP_TYPE_CUBE_UV" : "ENVMAP_TYPE_CUBE";
}

std::string WebGLProgramExtra::generateEnvMapModeDefine(const WebGLParameters& p) {
  return p.envMap && p.envMapMode == 302 ? "ENVMAP_MODE_REFRACTION" : "ENVMAP_MODE_REFLECTION";
}

std::string WebGLProgramExtra::generateEnvMapBlendingDefine(const WebGLParameters& p) {
  // Without an env map, or with no combine value (read as -1), there is no blending.
  if (!p.envMap) return "ENVMAP_BLENDING_NONE";
  switch (p.combine.value_or(-1)) {
    case 0:
      return "ENVMAP_BLENDING_MULTIPLY";
    case 1:
      return "ENVMAP_BLENDING_MIX";
    case 2:
      return "ENVMAP_BLENDING_ADD";
    default:
      return "ENVMAP_BLENDING_NONE";
  }
}

std::optional<WebGLProgramExtra::CubeUVSize> WebGLProgramExtra::generateCubeUVSize(const WebGLParameters& p) {
  // Only a record whose env map carried an image height gets a size; without one, no CUBEUV
  // defines are written.
  if (!p.cubeUVHeight) return std::nullopt;
  const double h = *p.cubeUVHeight;
  // maxMip is the integer part of log2 of the height, minus 2, and the width divisor is three
  // times the larger of 2^maxMip and 112. Height 1024 gives maxMip 8, texelHeight 1/1024 and
  // texelWidth 1/768. Height 256 gives maxMip 6, and 64 is raised to 112, so texelWidth is 1/336.
  const double maxMip = std::trunc(std::log(h) / std::log(2.0)) - 2;
  const double texelHeight = 1.0 / h;
  const double texelWidth = 1.0 / (3 * std::max(std::pow(2.0, maxMip), 112.0));
  return CubeUVSize{texelWidth, texelHeight, maxMip};
}

std::string WebGLProgramExtra::getToneMappingFunction(const std::string& functionName, int toneMapping) {
  std::string name;
  // Code 4 with the name "toneMapping" gives "vec3 toneMapping( vec3 color ) { return
  // ACESFilmicToneMapping( color ); }". An unknown code still returns a working linear function
  // after printing.
  switch (toneMapping) {
    case 1:
      name = "Linear";
      break;
    case 2:
      name = "Reinhard";
      break;
    case 3:
      name = "OptimizedCineon";
      break;
    case 4:
      name = "ACESFilmic";
      break;
    case 5:
      name = "Custom";
      break;
    default:
      platform::Console::print("ENGINE.WebGLProgram: Unsupported toneMapping: " + std::to_string(toneMapping));
      name = "Linear";
  }
  return "vec3 " + functionName + "( vec3 color ) { return " + name + "ToneMapping( color ); }";
}

std::string WebGLProgramExtra::getTexelEncodingFunction(const std::string& functionName, int encoding) {
  std::string name;
  std::string argument;
  // Some encodings add a second argument: 3004 gives "LinearToRGBM( value, 7.0 )", while 3000
  // gives "LinearToLinear( value )".
  switch (encoding) {
    case 3000:
      name = "Linear";
      break;
    case 3001:
      name = "sRGB";
      break;
    case 3002:
      name = "RGBE";
      break;
    case 3004:
      name = "RGBM";
      argument = "7.0";
      break;
    case 3005:
      name = "RGBM";
      argument = "16.0";
      break;
    case 3006:
      name = "RGBD";
      argument = "256.0";
      break;
    case 3007:
      name = "Gamma";
      argument = "float( GAMMA_FACTOR )";
      break;
    default:
      platform::Console::print("ENGINE.WebGLProgram: Unsupported encoding: " + std::to_string(encoding));
      name = "Linear";
  }
  const std::string call = "LinearTo" + name + "( value" + (argument.empty() ? "" : ", " + argument) + " )";
  return "vec4 " + functionName + "( vec4 value ) { return " + call + "; }";
}

WebGLProgramExtra::Sources WebGLProgramExtra::assemble(const WebGLParameters& p) {
  // The selected define names are computed once and shared by both prefixes, so the vertex and
  // fragment stages agree.
  const std::string shadowMapTypeDefine = generateShadowMapTypeDefine(p);
  const std::string envMapTypeDefine = generateEnvMapTypeDefine(p);
  const std::string envMapModeDefine = generateEnvMapModeDefine(p);
  const std::string envMapBlendingDefine = generateEnvMapBlendingDefine(p);
  const std::optional<CubeUVSize> cubeUV = generateCubeUVSize(p);
  const std::string customDefines = generateDefines(p);
  // GLSL requires #version before anything else, so this line heads both sources, ahead of the
  // compatibility defines.
  const std::string versionString = "#version 410\n";
  const std::string precision = generatePrecision(p);
  const std::string shaderNameLine = "#define SHADER_NAME " + p.shaderName;
  // Texture-based morph targets need both a positive target count and the WebGL2 flag; with zero
  // targets, the stride and count defines are left out.
  const bool morphTexture = p.morphTargetsCount > 0 && p.isWebGL2;

  // Each define call with a false condition yields an empty entry, which is dropped. The closing
  // "\n" entry is not empty, so the prefix ends with a blank line before the body. The attribute
  // declarations rely on the compatibility block mapping attribute to in.
  const std::string prefixVertex = joinLines({
      precision,
      shaderNameLine,
      customDefines,
      define(p.instancing, "USE_INSTANCING"),
      define(p.instancingColor, "USE_INSTANCING_COLOR"),
      define(p.supportsVertexTextures, "VERTEX_TEXTURES"),
      define(p.useFog && p.fog, "USE_FOG"),
      define(p.useFog && p.fogExp2, "FOG_EXP2"),
      define(p.map, "USE_MAP"),
      define(p.envMap, "USE_ENVMAP"),
      define(p.envMap, envMapModeDefine),
      define(p.lightMap, "USE_LIGHTMAP"),
      define(p.aoMap, "USE_AOMAP"),
      define(p.emissiveMap, "USE_EMISSIVEMAP"),
      define(p.bumpMap, "USE_BUMPMAP"),
      define(p.normalMap, "USE_NORMALMAP"),
      define(p.normalMap && p.objectSpaceNormalMap, "OBJECTSPACE_NORMALMAP"),
      define(p.normalMap && p.tangentSpaceNormalMap, "TANGENTSPACE_NORMALMAP"),
      define(p.clearcoatMap, "USE_CLEARCOATMAP"),
      define(p.clearcoatRoughnessMap, "USE_CLEARCOAT_ROUGHNESSMAP"),
      define(p.clearcoatNormalMap, "USE_CLEARCOAT_NORMALMAP"),
      define(p.displacementMap && p.supportsVertexTextures, "USE_DISPLACEMENTMAP"),
      define(p.specularMap, "USE_SPECULARMAP"),
      define(p.specularIntensityMap, "USE_SPECULARINTENSITYMAP"),
      define(p.specularColorMap, "USE_SPECULARCOLORMAP"),
      define(p.roughnessMap, "USE_ROUGHNESSMAP"),
      define(p.metalnessMap, "USE_METALNESSMAP"),
      define(p.alphaMap, "USE_ALPHAMAP"),
      define(p.transmission, "USE_TRANSMISSION"),
      define(p.transmissionMap, "USE_TRANSMISSIONMAP"),
      define(p.thicknessMap, "USE_THICKNESSMAP"),
      define(p.sheenColorMap, "USE_SHEENCOLORMAP"),
      define(p.sheenRoughnessMap, "USE_SHEENROUGHNESSMAP"),
      define(p.vertexTangents, "USE_TANGENT"),
      define(p.vertexColors, "USE_COLOR"),
      define(p.vertexAlphas, "USE_COLOR_ALPHA"),
      define(p.vertexUvs, "USE_UV"),
      define(p.uvsVertexOnly, "UVS_VERTEX_ONLY"),
      define(p.flatShading, "FLAT_SHADED"),
      define(p.skinning, "USE_SKINNING"),
      define(p.morphTargets, "USE_MORPHTARGETS"),
      define(p.morphTargets && p.isWebGL2, "MORPHTARGETS_TEXTURE"),
      defineValue(p.morphTargets && p.isWebGL2, "MORPHTARGETS_COUNT", std::to_string(p.morphTargetsCount)),
      define(p.morphNormals && !p.flatShading, "USE_MORPHNORMALS"),
      define(p.morphColors && p.isWebGL2, "USE_MORPHCOLORS"),
      define(morphTexture, "MORPHTARGETS_TEXTURE"),
      defineValue(morphTexture, "MORPHTARGETS_TEXTURE_STRIDE", std::to_string(p.morphTextureStride)),
      defineValue(morphTexture, "MORPHTARGETS_COUNT", std::to_string(p.morphTargetsCount)),
      define(p.doubleSided, "DOUBLE_SIDED"),
      define(p.flipSided, "FLIP_SIDED"),
      define(p.shadowMapEnabled, "USE_SHADOWMAP"),
      define(p.shadowMapEnabled, shadowMapTypeDefine),
      define(p.sizeAttenuation, "USE_SIZEATTENUATION"),
      define(p.logarithmicDepthBuffer, "USE_LOGDEPTHBUF"),
      define(p.logarithmicDepthBuffer && p.rendererExtensionFragDepth, "USE_LOGDEPTHBUF_EXT"),
      "uniform mat4 modelMatrix;",
      "uniform mat4 modelViewMatrix;",
      "uniform mat4 projectionMatrix;",
      "uniform mat4 viewMatrix;",
      "uniform mat3 normalMatrix;",
      "uniform vec3 cameraPosition;",
      "uniform bool isOrthographic;",
      "#ifdef USE_INSTANCING\n\tattribute mat4 instanceMatrix;\n#endif",
      "#ifdef USE_INSTANCING_COLOR\n\tattribute vec3 instanceColor;\n#endif",
      "attribute vec3 position;",
      "attribute vec3 normal;",
      "attribute vec2 uv;",
      "#ifdef USE_TANGENT\n\tattribute vec4 tangent;\n#endif",
      "#if defined( USE_COLOR_ALPHA )\n\tattribute vec4 color;\n#elif defined( USE_COLOR )\n\tattribute vec3 color;\n#endif",
      "#if ( defined( USE_MORPHTARGETS ) && ! defined( MORPHTARGETS_TEXTURE ) )\n"
      "\tattribute vec3 morphTarget0;\n\tattribute vec3 morphTarget1;\n"
      "\tattribute vec3 morphTarget2;\n\tattribute vec3 morphTarget3;\n"
      "\t#ifdef USE_MORPHNORMALS\n"
      "\t\tattribute vec3 morphNormal0;\n\t\tattribute vec3 morphNormal1;\n"
      "\t\tattribute vec3 morphNormal2;\n\t\tattribute vec3 morphNormal3;\n"
      "\t#else\n"
      "\t\tattribute vec3 morphTarget4;\n\t\tattribute vec3 morphTarget5;\n"
      "\t\tattribute vec3 morphTarget6;\n\t\tattribute vec3 morphTarget7;\n"
      "\t#endif\n"
      "#endif",
      "#ifdef USE_SKINNING\n\tattribute vec4 skinIndex;\n\tattribute vec4 skinWeight;\n#endif",
      "\n",
  });

  // The tone-mapping define, the chunk with the operators and the generated wrapper are added only
  // when a mode is set; 0 means none. A missing chunk throws here.
  std::string toneMappingPart;
  if (p.toneMapping != 0) {
    toneMappingPart = "#define TONE_MAPPING\n" + requiredChunk("tonemapping_pars_fragment") + "\n" +
                      getToneMappingFunction("toneMapping", p.toneMapping);
  }
  // The fragment prefix always requires encodings_pars_fragment and defines linearToOutputTexel
  // from outputEncoding. The CUBEUV lines appear only when generateCubeUVSize returned a size.
  // USE_COLOR is also set by instancingColor alone.
  const std::string prefixFragment = joinLines({
      precision,
      shaderNameLine,
      customDefines,
      define(p.useFog && p.fog, "USE_FOG"),
      define(p.useFog && p.fogExp2, "FOG_EXP2"),
      define(p.map, "USE_MAP"),
      define(p.matcap, "USE_MATCAP"),
      define(p.envMap, "USE_ENVMAP"),
      define(p.envMap, envMapTypeDefine),
      define(p.envMap, envMapModeDefine),
      define(p.envMap, envMapBlendingDefine),
      cubeUV ? "#define CUBEUV_TEXEL_WIDTH " + platform::formatDouble(cubeUV->texelWidth) : "",
      cubeUV ? "#define CUBEUV_TEXEL_HEIGHT " + platform::formatDouble(cubeUV->texelHeight) : "",
      cubeUV ? "#define CUBEUV_MAX_MIP " + platform::formatDouble(cubeUV->maxMip) : "",
      define(p.lightMap, "USE_LIGHTMAP"),
      define(p.aoMap, "USE_AOMAP"),
      define(p.emissiveMap, "USE_EMISSIVEMAP"),
      define(p.bumpMap, "USE_BUMPMAP"),
      define(p.normalMap, "USE_NORMALMAP"),
      define(p.normalMap && p.objectSpaceNormalMap, "OBJECTSPACE_NORMALMAP"),
      define(p.normalMap && p.tangentSpaceNormalMap, "TANGENTSPACE_NORMALMAP"),
      define(p.clearcoatMap, "USE_CLEARCOATMAP"),
      define(p.clearcoatRoughnessMap, "USE_CLEARCOAT_ROUGHNESSMAP"),
      define(p.clearcoatNormalMap, "USE_CLEARCOAT_NORMALMAP"),
      define(p.specularMap, "USE_SPECULARMAP"),
      define(p.specularIntensityMap, "USE_SPECULARINTENSITYMAP"),
      define(p.specularColorMap, "USE_SPECULARCOLORMAP"),
      define(p.roughnessMap, "USE_ROUGHNESSMAP"),
      define(p.metalnessMap, "USE_METALNESSMAP"),
      define(p.alphaMap, "USE_ALPHAMAP"),
      define(p.alphaTest, "USE_ALPHATEST"),
      define(p.sheen, "USE_SHEEN"),
      define(p.sheenColorMap, "USE_SHEENCOLORMAP"),
      define(p.sheenRoughnessMap, "USE_SHEENROUGHNESSMAP"),
      define(p.transmission, "USE_TRANSMISSION"),
      define(p.transmissionMap, "USE_TRANSMISSIONMAP"),
      define(p.thicknessMap, "USE_THICKNESSMAP"),
      define(p.decodeVideoTexture, "DECODE_VIDEO_TEXTURE"),
      define(p.vertexTangents, "USE_TANGENT"),
      define(p.vertexColors || p.instancingColor, "USE_COLOR"),
      define(p.vertexAlphas, "USE_COLOR_ALPHA"),
      define(p.vertexUvs, "USE_UV"),
      define(p.uvsVertexOnly, "UVS_VERTEX_ONLY"),
      define(p.gradientMap, "USE_GRADIENTMAP"),
      define(p.flatShading, "FLAT_SHADED"),
      define(p.doubleSided, "DOUBLE_SIDED"),
      define(p.flipSided, "FLIP_SIDED"),
      define(p.shadowMapEnabled, "USE_SHADOWMAP"),
      define(p.shadowMapEnabled, shadowMapTypeDefine),
      define(p.premultipliedAlpha, "PREMULTIPLIED_ALPHA"),
      define(p.physicallyCorrectLights, "PHYSICALLY_CORRECT_LIGHTS"),
      define(p.logarithmicDepthBuffer, "USE_LOGDEPTHBUF"),
      define(p.logarithmicDepthBuffer && p.rendererExtensionFragDepth, "USE_LOGDEPTHBUF_EXT"),
      "uniform mat4 viewMatrix;",
      "uniform vec3 cameraPosition;",
      "uniform bool isOrthographic;",
      toneMappingPart,
      define(p.dithering, "DITHERING"),
      define(p.opaque, "OPAQUE"),
      requiredChunk("encodings_pars_fragment"),
      getTexelEncodingFunction("linearToOutputTexel", p.outputEncoding),
      p.useDepthPacking ? "#define DEPTH_PACKING " + std::to_string(p.depthPacking.value_or(0)) : "",
      "\n",
  });

  // Includes are resolved first, so placeholders inside included chunks are replaced too; loops
  // are unrolled last, on text whose counts are already numbers.
  auto expand = [&p](const std::string& body) {
    return replaceClippingPlaneNums(replaceLightNums(resolveIncludes(body), p), p);
  };
  const std::string vertexBody = unrollLoops(expand(p.vertexShader));
  const std::string fragmentBody = unrollLoops(expand(p.fragmentShader));

  // These defines let bodies written with the older attribute, varying and texture2D names compile
  // under the version line.
  const std::string glsl3Vertex =
      join({"precision mediump sampler2DArray;", "#define attribute in", "#define varying out",
            "#define texture2D texture"}) +
      "\n";
  // For "300 es" sources, the fragment output declaration and the gl_FragColor remap are left out;
  // join keeps those two entries as blank lines.
  const bool es300 = p.glslVersion == "300 es";
  const std::string glsl3Fragment =
      join({"#define varying in", es300 ? "" : "layout(location = 0) out highp vec4 pc_fragColor;",
            es300 ? "" : "#define gl_FragColor pc_fragColor", "#define gl_FragDepthEXT gl_FragDepth",
            "#define texture2D texture", "#define textureCube texture", "#define texture2DProj textureProj",
            "#define texture2DLodEXT textureLod", "#define texture2DProjLodEXT textureProjLod",
            "#define textureCubeLodEXT textureLod", "#define texture2DGradEXT textureGrad",
            "#define texture2DProjGradEXT textureProjGrad", "#define textureCubeGradEXT textureGrad"}) +
      "\n";

  // Each source is ordered as version line, compatibility defines, generated prefix, then expanded
  // body.
  return {versionString + glsl3Vertex + prefixVertex + vertexBody,
          versionString + glsl3Fragment + prefixFragment + fragmentBody};
}

}  // namespace terravox::engine
