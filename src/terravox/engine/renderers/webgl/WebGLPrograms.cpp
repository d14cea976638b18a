/*
 * Derives a parameter record for each material and object, turns it into a cache key, and shares
 * one WebGLProgram per key. getParameters reads material, geometry, scene, light counts and
 * renderer state into a fresh WebGLParameters. getProgramCacheKey flattens the fields that shape
 * the generated source into a string. acquireProgram returns the cached program for that key or
 * builds one, and releaseProgram counts uses down and destroys the program at zero. Custom shader
 * sources pass through shaderCache_, which releaseShaderCache and dispose clear.
 */
#include "terravox/engine/renderers/webgl/WebGLPrograms.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/Value.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/SkinnedMesh.h"
#include "terravox/engine/renderers/shaders/ShaderChunk.h"
#include "terravox/engine/renderers/shaders/ShaderLib.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"
#include "terravox/engine/renderers/webgl/ProgramRenderer.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLClipping.h"
#include "terravox/engine/renderers/webgl/WebGLCubeMaps.h"
#include "terravox/engine/renderers/webgl/WebGLCubeUVMaps.h"
#include "terravox/engine/renderers/webgl/WebGLProgram.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox/engine/textures/ImageElement.h"
#include "terravox/engine/textures/Source.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

namespace {

// Maps a material type to a ShaderLib name; a type absent here is treated as a custom shader
// material. Standard and physical materials share the "physical" shaders.
const std::map<std::string, std::string>& builtInShaderIds() {
  static const std::map<std::string, std::string> table = {
      {"MeshDepthMaterial", "depth"},       {"MeshDistanceMaterial", "distanceRGBA"},
      {"MeshNormalMaterial", "normal"},     {"MeshBasicMaterial", "basic"},
      {"MeshLambertMaterial", "lambert"},   {"MeshPhongMaterial", "phong"},
      {"MeshToonMaterial", "toon"},         {"MeshStandardMaterial", "physical"},
      {"MeshPhysicalMaterial", "physical"}, {"MeshMatcapMaterial", "matcap"},
      {"LineBasicMaterial", "basic"},       {"LineDashedMaterial", "dashed"},
      {"PointsMaterial", "points"},         {"ShadowMaterial", "shadow"},
      {"SpriteMaterial", "sprite"},
  };
  return table;
}

std::string textOf(bool value) { return value ? "true" : "false"; }

template <typename T>
std::string textOf(const std::optional<T>& value) {
  // A missing value becomes "null" in the key, which differs from any number.
  return value ? std::to_string(*value) : "null";
}

// Bit i of the mask is set when flags[i] is true.
int64_t mask(std::initializer_list<bool> flags) {
  int64_t bits = 0;
  int bit = 0;
  for (bool flag : flags) {
    // mask({true, false, true}) is 1 + 4 = 5. Each list used in the key has fewer than 64 flags,
    // so the shift stays within 64 bits.
    if (flag) bits |= int64_t{1} << bit;
    ++bit;
  }
  return bits;
}

// A missing chunk yields a shared empty string rather than throwing, so a built-in record naming
// an unknown chunk gets an empty body.
const std::string& chunkOrEmpty(const std::string& name) {
  static const std::string empty;
  const std::string* text = ShaderChunk::get(name);
  return text ? *text : empty;
}

bool hasExtension(const Material& material, const std::string& name) {
  // An extension counts only when the material's extension map holds the name with a non-null
  // value.
  if (!material.extensions) return false;
  const platform::Value* value = material.extensions->find(name);
  return value && !value->isNull();
}

}  // namespace

// Capability values are copied here once, so later changes to WebGLCapabilities do not reach new
// records.
WebGLPrograms::WebGLPrograms(ProgramRenderer& renderer, WebGLCubeMaps& cubemaps, WebGLCubeUVMaps& cubeuvmaps,
                             WebGLCapabilities& capabilities, WebGLBindingStates* bindingStates,
                             WebGLClipping& clipping)
    : shaderIDs(builtInShaderIds()),
      logarithmicDepthBuffer(capabilities.logarithmicDepthBuffer),
      vertexTextures(capabilities.vertexTextures),
      precision(capabilities.precision),
      renderer_(renderer),
      cubemaps_(cubemaps),
      cubeuvmaps_(cubeuvmaps),
      bindingStates_(bindingStates),
      clipping_(clipping) {}

WebGLPrograms::~WebGLPrograms() = default;

std::shared_ptr<WebGLParameters> WebGLPrograms::getParameters(Material& material, const LightCounts& lights,
                                                              size_t shadowCount, const Object3D* scene,
                                                              const Object3D& object) {
  // Every drawn object needs geometry; without it, this throws std::invalid_argument instead of
  // building a record.
  if (!object.geometry) throw std::invalid_argument("WebGLPrograms.getParameters: object has no geometry");
  const BufferGeometry& geometry = *object.geometry;
  auto p = std::make_shared<WebGLParameters>();

  // Standard materials read env maps through the cube-UV converter and all others through the
  // cube-map one. The converted texture, not the material's own, decides envMap and envMapMode.
  const bool standard = dynamic_cast<const MeshStandardMaterial*>(&material) != nullptr;
  const std::shared_ptr<Texture> envMap =
      standard ? cubeuvmaps_.get(material.envMap()) : cubemaps_.get(material.envMap());
  // Only a cube-UV map (mapping 306) backed by an image element supplies cubeUVHeight; other
  // sources leave it unset.
  if (envMap && envMap->mapping == 306) {
    if (const auto* image = std::get_if<std::shared_ptr<ImageElement>>(&envMap->source()->data); image && *image) {
      p->cubeUVHeight = (*image)->height;
    }
  }

  const auto shaderId = shaderIDs.find(material.type);
  const auto* morphPosition = geometry.morphAttributes.find("position");
  const auto* morphNormal = geometry.morphAttributes.find("normal");
  const auto* morphColor = geometry.morphAttributes.find("color");
  // The count comes from the first present of the position, normal and color morphs. The stride is
  // 3 when color morphs exist, otherwise 2 with normal morphs, 1 with position alone, and 0 with
  // none. Position and normal morphs of 4 targets give count 4 and stride 2.
  p->morphTargetsCount = static_cast<int>(morphPosition ? morphPosition->size()
                                          : morphNormal ? morphNormal->size()
                                          : morphColor  ? morphColor->size()
                                                        : 0);
  p->morphTextureStride = morphColor ? 3 : morphNormal ? 2 : morphPosition ? 1 : 0;

  // A type not in the table is a custom shader material. Its sources are registered in
  // shaderCache_ to get the ids used in the key, and both sources must be present, since they are
  // dereferenced.
  if (shaderId == shaderIDs.end()) {
    shaderCache_.update(material);
    p->customVertexShaderID = shaderCache_.getVertexShaderID(material);
    p->customFragmentShaderID = shaderCache_.getFragmentShaderID(material);
    p->vertexShader = *material.vertexShader;
    p->fragmentShader = *material.fragmentShader;
  } else {
    p->shaderID = shaderId->second;
    // With no ShaderLib entry, the sources keep the record's defaults.
    if (const ShaderLibEntry* entry = ShaderLib::get(shaderId->second)) {
      p->vertexShader = chunkOrEmpty(entry->vertexShaderName);
      p->fragmentShader = chunkOrEmpty(entry->fragmentShaderName);
    }
  }

  const auto* colorAttribute = geometry.attributes.find("color");
  const bool hasMap = material.map != nullptr;
  const bool hasNormalMap = material.normalMap != nullptr;
  const bool hasSpecularMap = material.specularMap() != nullptr;

  p->isWebGL2 = isWebGL2;
  p->shaderName = material.type + " - " + material.name;
  p->defines = material.defines;
  p->glslVersion = material.glslVersion;
  p->precision = precision;
  p->supportsVertexTextures = vertexTextures;
  // Rendering into a render target always uses code 3000, which getTexelEncodingFunction maps to
  // the linear conversion; only drawing to the screen uses the renderer's encoding.
  p->outputEncoding = renderer_.hasCurrentRenderTarget() ? 3000 : renderer_.outputEncoding();
  p->map = hasMap;
  p->matcap = material.matcap != nullptr;
  p->envMap = envMap != nullptr;
  if (envMap) p->envMapMode = envMap->mapping;
  p->aoMap = material.aoMap != nullptr;
  p->emissiveMap = material.emissiveMap != nullptr;
  p->normalMap = hasNormalMap;
  // Normal map type 1 means object space and 0 means tangent space; the prefixes use either one
  // only when normalMap is set.
  p->objectSpaceNormalMap = material.normalMapType == 1;
  p->tangentSpaceNormalMap = material.normalMapType == 0;
  p->clearcoat = material.clearcoat() > 0;
  p->roughnessMap = material.roughnessMap != nullptr;
  p->metalnessMap = material.metalnessMap != nullptr;
  p->specularMap = hasSpecularMap;
  p->alphaMap = material.alphaMap != nullptr;
  p->sheen = material.sheen > 0;
  p->transmission = material.transmission() > 0;
  p->combine = material.combine;
  // Tangents are used only when there is a normal map and the geometry has a tangent attribute.
  p->vertexTangents = hasNormalMap && geometry.attributes.contains("tangent");
  p->vertexColors = material.vertexColors;
  // UVs are needed when any of these maps is present. This reads back flags already set on p
  // above, so it must stay after them.
  p->vertexUvs = hasMap || hasNormalMap || hasSpecularMap || p->alphaMap || p->emissiveMap || p->roughnessMap ||
                 p->metalnessMap;
  const auto* sceneNode = dynamic_cast<const Scene*>(scene);
  // Fog needs both a Scene root that has fog and a material that accepts fog; a root that is not a
  // Scene gives no fog.
  p->fog = sceneNode && sceneNode->fog;
  p->useFog = material.fog;
  p->flatShading = material.flatShading;
  p->sizeAttenuation = material.sizeAttenuation;
  p->logarithmicDepthBuffer = logarithmicDepthBuffer;
  p->skinning = dynamic_cast<const SkinnedMesh*>(&object) != nullptr;
  p->morphTargets = morphPosition != nullptr;
  p->morphNormals = morphNormal != nullptr;
  p->morphColors = morphColor != nullptr;
  p->numDirLights = lights.directional;
  p->numPointLights = lights.point;
  p->numSpotLights = lights.spot;
  p->numRectAreaLights = lights.rectArea;
  p->numHemiLights = lights.hemi;
  p->numDirLightShadows = lights.directionalShadowMap;
  p->numPointLightShadows = lights.pointShadowMap;
  p->numSpotLightShadows = lights.spotShadowMap;
  p->numClippingPlanes = clipping_.numPlanes;
  p->numClipIntersection = clipping_.numIntersection;
  p->dithering = material.dithering;
  // Shadow maps are on only when the renderer enables them and at least one shadow is counted.
  p->shadowMapEnabled = renderer_.shadowMapEnabled() && shadowCount > 0;
  p->shadowMapType = renderer_.shadowMapType();
  // A material that opts out of tone mapping gets 0, which assemble treats as no tone mapping.
  p->toneMapping = material.toneMapped ? renderer_.programToneMapping() : 0;
  p->physicallyCorrectLights = renderer_.physicallyCorrectLights();
  p->premultipliedAlpha = material.premultipliedAlpha;
  p->alphaTest = material.alphaTest() > 0;
  // Side 2 means double-sided and 1 means flipped; any other value sets neither flag.
  p->doubleSided = material.side == 2;
  p->flipSided = material.side == 1;
  p->useDepthPacking = material.depthPacking.has_value();
  p->depthPacking = material.depthPacking.value_or(0);
  p->index0AttributeName = material.index0AttributeName;
  p->extensionDerivatives = hasExtension(material, "derivatives");
  p->extensionFragDepth = hasExtension(material, "fragDepth");
  p->extensionDrawBuffers = hasExtension(material, "drawBuffers");
  p->extensionShaderTextureLOD = hasExtension(material, "shaderTextureLOD");
  p->rendererExtensionFragDepth = isWebGL2;
  p->rendererExtensionDrawBuffers = isWebGL2;
  p->rendererExtensionShaderTextureLod = isWebGL2;
  p->customProgramCacheKey = material.customProgramCacheKey().value_or("");
  // Vertex alphas need vertex colors plus a color attribute whose item size is 4.
  p->vertexAlphas = material.vertexColors && colorAttribute && *colorAttribute && (*colorAttribute)->itemSize() == 4;
  p->opaque = !material.transparent && material.blending == 1;
  return p;
}

// The key concatenates, without separators, the shader identity, the material defines, the
// renderer-dependent fields (unless the record is a raw shader material) and the custom key.
// Records with equal keys share one program, so only the fields written here can tell programs
// apart.
std::string WebGLPrograms::getProgramCacheKey(const WebGLParameters& p) const {
  std::string key;
  key.reserve(128);
  if (p.shaderID) {
    key += *p.shaderID;
  } else {
    key += textOf(p.customVertexShaderID);
    key += textOf(p.customFragmentShaderID);
  }
  if (p.defines) {
    for (const auto& [name, value] : *p.defines) {
      key += name;
      key += value.toString();
    }
  }
  // Raw shader materials skip all renderer state, so their key depends only on sources, defines
  // and the custom key.
  if (!p.isRawShaderMaterial) {
    key += p.precision;
    key += std::to_string(p.outputEncoding);
    key += textOf(p.envMapMode);
    key += textOf(p.combine);
    key += textOf(p.vertexUvs);
    key += textOf(p.fogExp2);
    key += textOf(p.sizeAttenuation);
    for (int count : {p.morphTargetsCount, p.numDirLights, p.numPointLights, p.numSpotLights, p.numHemiLights,
                      p.numRectAreaLights, p.numDirLightShadows, p.numPointLightShadows, p.numSpotLightShadows,
                      p.shadowMapType, p.toneMapping, p.numClippingPlanes, p.numClipIntersection}) {
      key += std::to_string(count);
    }
    key += textOf(p.depthPacking);
    key += std::to_string(mask({p.isWebGL2,
                                p.supportsVertexTextures,
                                p.instancing,
                                p.instancingColor,
                                p.map,
                                p.matcap,
                                p.envMap,
                                p.lightMap,
                                p.aoMap,
                                p.emissiveMap,
                                p.bumpMap,
                                p.normalMap,
                                p.objectSpaceNormalMap,
                                p.tangentSpaceNormalMap,
                                p.clearcoat,
                                p.clearcoatMap,
                                p.clearcoatRoughnessMap,
                                p.clearcoatNormalMap,
                                p.displacementMap,
                                p.specularMap,
                                p.roughnessMap,
                                p.metalnessMap,
                                p.gradientMap,
                                p.alphaMap,
                                p.alphaTest,
                                p.vertexColors,
                                p.vertexAlphas,
                                p.vertexUvs,
                                p.vertexTangents,
                                p.uvsVertexOnly,
                                p.fog}));
    key += std::to_string(mask({p.useFog,
                                p.flatShading,
                                p.logarithmicDepthBuffer,
                                p.skinning,
                                p.morphTargets,
                                p.morphNormals,
                                p.morphColors,
                                p.premultipliedAlpha,
                                p.shadowMapEnabled,
                                p.physicallyCorrectLights,
                                p.doubleSided,
                                p.flipSided,
                                p.useDepthPacking,
                                p.dithering,
                                p.specularIntensityMap,
                                p.specularColorMap,
                                p.transmission,
                                p.transmissionMap,
                                p.thicknessMap,
                                p.sheen,
                                p.sheenColorMap,
                                p.sheenRoughnessMap,
                                p.decodeVideoTexture,
                                p.opaque}));
    key += "3000";
  }
  key += p.customProgramCacheKey;
  return key;
}

std::shared_ptr<WebGLProgram> WebGLPrograms::acquireProgram(std::shared_ptr<const WebGLParameters> parameters,
                                                            const std::string& cacheKey) {
  // Linear search by key. A hit counts one more user and returns the shared program, including a
  // failed one, so a broken key is not built again.
  for (const auto& program : programs) {
    if (program->cacheKey == cacheKey) {
      ++program->usedTimes;
      return program;
    }
  }
  // A new program is compiled and linked right here and starts with usedTimes 1 from its
  // declaration.
  auto program = std::make_shared<WebGLProgram>(renderer_, cacheKey, std::move(parameters), bindingStates_);
  programs.push_back(program);
  return program;
}

void WebGLPrograms::releaseProgram(WebGLProgram& program) {
  // Each acquire must be matched by one release; the program is destroyed only when the count
  // reaches 0.
  if (--program.usedTimes > 0) return;
  const auto found =
      std::find_if(programs.begin(), programs.end(), [&](const auto& held) { return held.get() == &program; });
  if (found == programs.end()) return;
  // Keep the program alive through destroy even though the list lets go of it.
  const std::shared_ptr<WebGLProgram> keep = *found;
  *found = programs.back();
  programs.pop_back();
  // destroy releases the vertex arrays and the GL program, while the object itself lives on for
  // any other holders of a shared pointer.
  keep->destroy();
}

std::shared_ptr<UniformsMap> WebGLPrograms::getUniforms(const Material& material) const {
  // Built-in materials get a fresh clone of the library uniforms, so per-material values never
  // touch the library's copy; custom materials share their own uniforms map.
  const auto shaderId = shaderIDs.find(material.shaderID());
  if (shaderId == shaderIDs.end()) return material.uniforms;
  const ShaderLibEntry* entry = ShaderLib::get(shaderId->second);
  if (!entry) return material.uniforms;
  return cloneUniforms(*entry->uniforms);
}

// Drops only this material's entry from the custom shader cache; dispose clears the whole cache.
void WebGLPrograms::releaseShaderCache(const Material& material) { shaderCache_.remove(material); }

void WebGLPrograms::dispose() { shaderCache_.dispose(); }

}  // namespace terravox::engine
