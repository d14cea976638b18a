#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"

namespace terravox::engine {

// Everything about one draw that changes the generated shader, condensed from the material, the object and its
// geometry, the lights, the scene and the renderer by WebGLPrograms::getParameters. Its cache key picks a shared
// program; a new program is assembled from it and keeps the record it was built from.
//
// A plain value: the defines and the shader texts are copies, so a record stays valid after its material is gone
// (a program outlives the material that first asked for it). `uniforms` is the uniform map a new program starts
// with, shared with the material. The field list in the source file drives `toJSON`. Flags that no material of this system switches on keep their places, since the
// key and the assembly read them.
class WebGLParameters {
 public:
  bool isWebGL2 = true;
  std::optional<int64_t> customVertexShaderID;
  std::optional<int64_t> customFragmentShaderID;
  std::optional<std::string> shaderID;
  std::string shaderName;
  std::string vertexShader;
  std::string fragmentShader;
  std::optional<platform::ValueMap> defines;
  bool isRawShaderMaterial = false;
  std::optional<std::string> glslVersion;
  std::string precision = "highp";
  bool instancing = false;
  bool instancingColor = false;
  bool supportsVertexTextures = false;
  int outputEncoding = 3000;
  bool map = false;
  bool matcap = false;
  bool envMap = false;
  std::optional<int> envMapMode;
  bool lightMap = false;
  bool aoMap = false;
  bool emissiveMap = false;
  bool bumpMap = false;
  bool normalMap = false;
  bool objectSpaceNormalMap = false;
  bool tangentSpaceNormalMap = false;
  bool clearcoat = false;
  bool clearcoatMap = false;
  bool clearcoatRoughnessMap = false;
  bool clearcoatNormalMap = false;
  bool displacementMap = false;
  bool roughnessMap = false;
  bool metalnessMap = false;
  bool specularMap = false;
  bool specularIntensityMap = false;
  bool specularColorMap = false;
  bool alphaMap = false;
  bool sheenColorMap = false;
  bool gradientMap = false;
  bool sheenRoughnessMap = false;
  bool sheen = false;
  bool transmission = false;
  bool transmissionMap = false;
  bool thicknessMap = false;
  std::optional<int> combine;
  bool vertexTangents = false;
  bool vertexColors = false;
  bool vertexUvs = false;
  bool uvsVertexOnly = false;
  bool fog = false;
  bool useFog = false;
  bool fogExp2 = false;
  bool flatShading = false;
  bool sizeAttenuation = false;
  bool logarithmicDepthBuffer = false;
  bool skinning = false;
  bool morphTargets = false;
  bool morphNormals = false;
  bool morphColors = false;
  // Counts are integers: the key writes them in decimal.
  int numDirLights = 0;
  int numPointLights = 0;
  int numSpotLights = 0;
  int numRectAreaLights = 0;
  int numHemiLights = 0;
  int numDirLightShadows = 0;
  int numPointLightShadows = 0;
  int numSpotLightShadows = 0;
  int numClippingPlanes = 0;
  int numClipIntersection = 0;
  bool dithering = false;
  bool shadowMapEnabled = false;
  int shadowMapType = 1;
  int toneMapping = 0;
  bool physicallyCorrectLights = false;
  bool premultipliedAlpha = false;
  bool alphaTest = false;
  bool doubleSided = false;
  bool flipSided = false;
  bool useDepthPacking = false;
  std::optional<int> depthPacking;
  std::optional<std::string> index0AttributeName;
  bool extensionDerivatives = false;
  bool extensionFragDepth = false;
  bool extensionDrawBuffers = false;
  bool extensionShaderTextureLOD = false;
  bool rendererExtensionFragDepth = true;
  bool rendererExtensionDrawBuffers = true;
  bool rendererExtensionShaderTextureLod = true;
  std::string customProgramCacheKey;
  bool decodeVideoTexture = false;
  std::shared_ptr<UniformsMap> uniforms;
  bool vertexAlphas = false;
  bool opaque = false;
  int morphTargetsCount = 0;
  std::optional<double> cubeUVHeight;
  int morphTextureStride = 0;

  // Every field under its own name, absent values as null; `uniforms` as the map object itself.
  platform::ValueMap toJSON() const;
};

}  // namespace terravox::engine
