/*
 * Turns a WebGLParameters record into a value map by walking a table of names and member pointers.
 * Each row's member pointer sits in the `Field` variant. `std::visit` calls one generic lambda for
 * whichever pointer type the row holds, and `toValue` picks the conversion for that field's type
 * at compile time. A new field needs a row in `kFields`, and a field of a type the variant lacks
 * needs a new alternative too; otherwise the table does not compile. The order of the output
 * follows the table.
 */
#include "terravox/engine/renderers/webgl/WebGLParameters.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace terravox::engine {

namespace {

using Field = std::variant<bool WebGLParameters::*, int WebGLParameters::*, std::optional<int64_t> WebGLParameters::*,
                           std::optional<int> WebGLParameters::*, std::string WebGLParameters::*,
                           std::optional<std::string> WebGLParameters::*,
                           std::optional<platform::ValueMap> WebGLParameters::*,
                           std::shared_ptr<UniformsMap> WebGLParameters::*, std::optional<double> WebGLParameters::*>;

// One row per field, in declaration order.
const std::pair<const char*, Field> kFields[] = {
      {"isWebGL2", &WebGLParameters::isWebGL2},
      {"customVertexShaderID", &WebGLParameters::customVertexShaderID},
      {"customFragmentShaderID", &WebGLParameters::customFragmentShaderID},
      {"shaderID", &WebGLParameters::shaderID},
      {"shaderName", &WebGLParameters::shaderName},
      {"vertexShader", &WebGLParameters::vertexShader},
      {"fragmentShader", &WebGLParameters::fragmentShader},
      {"defines", &WebGLParameters::defines},
      {"isRawShaderMaterial", &WebGLParameters::isRawShaderMaterial},
      {"glslVersion", &WebGLParameters::glslVersion},
      {"precision", &WebGLParameters::precision},
      {"instancing", &WebGLParameters::instancing},
      {"instancingColor", &WebGLParameters::instancingColor},
      {"supportsVertexTextures", &WebGLParameters::supportsVertexTextures},
      {"outputEncoding", &WebGLParameters::outputEncoding},
      {"map", &WebGLParameters::map},
      {"matcap", &WebGLParameters::matcap},
      {"envMap", &WebGLParameters::envMap},
      {"envMapMode", &WebGLParameters::envMapMode},
      {"lightMap", &WebGLParameters::lightMap},
      {"aoMap", &WebGLParameters::aoMap},
      {"emissiveMap", &WebGLParameters::emissiveMap},
      {"bumpMap", &WebGLParameters::bumpMap},
      {"normalMap", &WebGLParameters::normalMap},
      {"objectSpaceNormalMap", &WebGLParameters::objectSpaceNormalMap},
      {"tangentSpaceNormalMap", &WebGLParameters::tangentSpaceNormalMap},
      {"clearcoat", &WebGLParameters::clearcoat},
      {"clearcoatMap", &WebGLParameters::clearcoatMap},
      {"clearcoatRoughnessMap", &WebGLParameters::clearcoatRoughnessMap},
      {"clearcoatNormalMap", &WebGLParameters::clearcoatNormalMap},
      {"displacementMap", &WebGLParameters::displacementMap},
      {"roughnessMap", &WebGLParameters::roughnessMap},
      {"metalnessMap", &WebGLParameters::metalnessMap},
      {"specularMap", &WebGLParameters::specularMap},
      {"specularIntensityMap", &WebGLParameters::specularIntensityMap},
      {"specularColorMap", &WebGLParameters::specularColorMap},
      {"alphaMap", &WebGLParameters::alphaMap},
      {"sheenColorMap", &WebGLParameters::sheenColorMap},
      {"gradientMap", &WebGLParameters::gradientMap},
      {"sheenRoughnessMap", &WebGLParameters::sheenRoughnessMap},
      {"sheen", &WebGLParameters::sheen},
      {"transmission", &WebGLParameters::transmission},
      {"transmissionMap", &WebGLParameters::transmissionMap},
      {"thicknessMap", &WebGLParameters::thicknessMap},
      {"combine", &WebGLParameters::combine},
      {"vertexTangents", &WebGLParameters::vertexTangents},
      {"vertexColors", &WebGLParameters::vertexColors},
      {"vertexUvs", &WebGLParameters::vertexUvs},
      {"uvsVertexOnly", &WebGLParameters::uvsVertexOnly},
      {"fog", &WebGLParameters::fog},
      {"useFog", &WebGLParameters::useFog},
      {"fogExp2", &WebGLParameters::fogExp2},
      {"flatShading", &WebGLParameters::flatShading},
      {"sizeAttenuation", &WebGLParameters::sizeAttenuation},
      {"logarithmicDepthBuffer", &WebGLParameters::logarithmicDepthBuffer},
      {"skinning", &WebGLParameters::skinning},
      {"morphTargets", &WebGLParameters::morphTargets},
      {"morphNormals", &WebGLParameters::morphNormals},
      {"morphColors", &WebGLParameters::morphColors},
      {"numDirLights", &WebGLParameters::numDirLights},
      {"numPointLights", &WebGLParameters::numPointLights},
      {"numSpotLights", &WebGLParameters::numSpotLights},
      {"numRectAreaLights", &WebGLParameters::numRectAreaLights},
      {"numHemiLights", &WebGLParameters::numHemiLights},
      {"numDirLightShadows", &WebGLParameters::numDirLightShadows},
      {"numPointLightShadows", &WebGLParameters::numPointLightShadows},
      {"numSpotLightShadows", &WebGLParameters::numSpotLightShadows},
      {"numClippingPlanes", &WebGLParameters::numClippingPlanes},
      {"numClipIntersection", &WebGLParameters::numClipIntersection},
      {"dithering", &WebGLParameters::dithering},
      {"shadowMapEnabled", &WebGLParameters::shadowMapEnabled},
      {"shadowMapType", &WebGLParameters::shadowMapType},
      {"toneMapping", &WebGLParameters::toneMapping},
      {"physicallyCorrectLights", &WebGLParameters::physicallyCorrectLights},
      {"premultipliedAlpha", &WebGLParameters::premultipliedAlpha},
      {"alphaTest", &WebGLParameters::alphaTest},
      {"doubleSided", &WebGLParameters::doubleSided},
      {"flipSided", &WebGLParameters::flipSided},
      {"useDepthPacking", &WebGLParameters::useDepthPacking},
      {"depthPacking", &WebGLParameters::depthPacking},
      {"index0AttributeName", &WebGLParameters::index0AttributeName},
      {"extensionDerivatives", &WebGLParameters::extensionDerivatives},
      {"extensionFragDepth", &WebGLParameters::extensionFragDepth},
      {"extensionDrawBuffers", &WebGLParameters::extensionDrawBuffers},
      {"extensionShaderTextureLOD", &WebGLParameters::extensionShaderTextureLOD},
      {"rendererExtensionFragDepth", &WebGLParameters::rendererExtensionFragDepth},
      {"rendererExtensionDrawBuffers", &WebGLParameters::rendererExtensionDrawBuffers},
      {"rendererExtensionShaderTextureLod", &WebGLParameters::rendererExtensionShaderTextureLod},
      {"customProgramCacheKey", &WebGLParameters::customProgramCacheKey},
      {"decodeVideoTexture", &WebGLParameters::decodeVideoTexture},
      {"uniforms", &WebGLParameters::uniforms},
      {"vertexAlphas", &WebGLParameters::vertexAlphas},
      {"opaque", &WebGLParameters::opaque},
      {"morphTargetsCount", &WebGLParameters::morphTargetsCount},
      {"cubeUVHeight", &WebGLParameters::cubeUVHeight},
      {"morphTextureStride", &WebGLParameters::morphTextureStride},
};

// Returns a value for each member type in `Field`. Plain bools, ints and strings are wrapped as
// they are. Optionals and the uniform map become a null value when empty, so an unset
// `glslVersion` and an unset `cubeUVHeight` both read as null rather than as a default.
template <typename T>
platform::Value toValue(const T& value) {
  if constexpr (std::is_same_v<T, std::shared_ptr<UniformsMap>>) {
    // The map is wrapped as the shared object, not copied field by field, so the output shares it
    // with the record and the material.
    return value ? platform::Value(value) : platform::Value();
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::string>) {
    return platform::Value(value);
  } else {
    // This branch covers every optional in `Field`, int64, int, string, ValueMap and double alike.
    // A set `customVertexShaderID` of 42 yields the value 42, and the ValueMap of `defines` is
    // wrapped whole.
    return value ? platform::Value(*value) : platform::Value();
  }
}

}  // namespace

// Every row yields one entry, absent values included, so a reader can tell "unset" from "missing".
platform::ValueMap WebGLParameters::toJSON() const {
  platform::ValueMap out;
  // Not a structured binding: clang 14 cannot capture one in the lambda.
  for (const auto& entry : kFields) {
    // `name` points to the table's string literal, which lives for the whole program, so capturing
    // it by reference is enough.
    const auto& name = entry.first;
    // `member` has the pointer-to-member type of the active alternative, and `this->*member` reads
    // that field of this record with its own type. That type then selects the matching `toValue`
    // branch.
    std::visit([&](auto member) { out.set(name, toValue(this->*member)); }, entry.second);
  }
  return out;
}

}  // namespace terravox::engine
