/*
 * Copies material and fog settings into a program's uniform map before drawing. `classify` sorts
 * each material into a refresh kind by its concrete class. `refreshMaterialUniforms` switches on
 * the kind recorded in `kinds_` and calls helpers that write the uniforms of that kind. Every
 * write goes through `Slots`, which resolves names in the map and remembers the entries it found
 * in a cache owned by the caller; the cache is reset whenever the map or its version changes.
 * Colours, vectors and matrices are copied into objects the entries already hold, so a repeated
 * refresh reuses them instead of making new ones.
 */
#include "terravox/engine/renderers/webgl/WebGLMaterials.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <variant>

#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshDepthMaterial.h"
#include "terravox/engine/materials/MeshDistanceMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/MeshPhysicalMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/renderers/RenderTarget.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/webgl/TextureProperty.h"
#include "terravox/engine/renderers/webgl/WebGLProperties.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/textures/CubeTexture.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

namespace {

// The uniform map of one refresh, with the caller's cache of the entries found by name (keyed by the address of
// the name: every name below is a string literal, so one call site always passes the same address).
class Slots {
 public:
  // A cache filled for another map, or for this map before its version changed, is emptied so that
  // it cannot return entries the map may no longer hold.
  Slots(UniformsMap& map, WebGLMaterials::LookupCache* cache) : map_(map), cache_(cache) {
    if (cache_ != nullptr && (cache_->map != &map || cache_->version != map.version())) {
      cache_->map = &map;
      cache_->version = map.version();
      cache_->count = 0;
    }
  }

  UniformEntry& at(const char* name) {
    if (cache_ == nullptr) return map_.at(name);
    // Names are compared by address, not by text, so a hit costs one pointer comparison for each
    // cached entry before it.
    for (size_t i = 0; i < cache_->count; ++i) {
      if (cache_->entries[i].first == name) return *cache_->entries[i].second;
    }
    UniformEntry& entry = map_.at(name);
    // Once the fixed-size cache is full, later names are looked up in the map on every call and
    // never cached.
    if (cache_->count < cache_->entries.size()) cache_->entries[cache_->count++] = {name, &entry};
    return entry;
  }

 private:
  UniformsMap& map_;
  WebGLMaterials::LookupCache* cache_;
};

template <typename Kind>
bool isA(const Material& material) {
  return dynamic_cast<const Kind*>(&material) != nullptr;
}

void setNumber(Slots& uniforms, const char* name, double value) { uniforms.at(name).setValue(value); }

void setTexture(Slots& uniforms, const char* name, const std::shared_ptr<Texture>& texture) {
  uniforms.at(name).setValue(texture);
}

// Copies into the object the entry holds, or gives the entry its own copy when it holds none yet. The held object
// is reached through the entry's own handle: a copy of the handle would cost two atomic count updates per refresh.
template <typename T>
void copyInto(Slots& uniforms, const char* name, const T& source) {
  UniformEntry& entry = uniforms.at(name);
  // A held value of another type, or an empty handle, is replaced through `setValue` with a fresh
  // copy.
  if (entry.hasValue()) {
    const auto* held = std::get_if<std::shared_ptr<T>>(&entry.value().data());
    if (held != nullptr && *held) {
      (*held)->copy(source);
      return;
    }
  }
  entry.setValue(source);
}

void copyColor(Slots& uniforms, const char* name, const Color& color) { copyInto(uniforms, name, color); }
void copyVector2(Slots& uniforms, const char* name, const Vector2& vector) { copyInto(uniforms, name, vector); }
void copyVector3(Slots& uniforms, const char* name, const Vector3& vector) { copyInto(uniforms, name, vector); }

void copyUvTransform(Slots& uniforms, const char* name, Texture& texture) {
  // The texture's matrix is recomputed before copying when `matrixAutoUpdate` is set, so the
  // uniform follows the texture's current transform.
  if (texture.matrixAutoUpdate) texture.updateMatrix();
  copyInto(uniforms, name, texture.matrix);
}

// Map, alpha map, alpha test and the UV transform of the first of the two maps: what points and sprites share.
void refreshMapAndAlpha(Slots& uniforms, const Material& material) {
  if (material.map) setTexture(uniforms, "map", material.map);
  if (material.alphaMap) setTexture(uniforms, "alphaMap", material.alphaMap);
  if (material.alphaTest() > 0) setNumber(uniforms, "alphaTest", material.alphaTest());
  // When both maps are set, `map` supplies the UV transform and `alphaMap` does not.
  if (Texture* uvScaleMap = material.map ? material.map.get() : material.alphaMap.get()) {
    copyUvTransform(uniforms, "uvTransform", *uvScaleMap);
  }
}

void refreshUniformsStandard(Slots& uniforms, const Material& material) {
  setNumber(uniforms, "roughness", material.roughness);
  setNumber(uniforms, "metalness", material.metalness);
  if (material.roughnessMap) setTexture(uniforms, "roughnessMap", material.roughnessMap);
  if (material.metalnessMap) setTexture(uniforms, "metalnessMap", material.metalnessMap);
}

void refreshUniformsPhysical(Slots& uniforms, const Material& material,
                             const std::shared_ptr<RenderTarget>& transmissionRenderTarget) {
  // Unset values take defaults: ior 1.5, attenuation distance 0, specular intensity 1.
  setNumber(uniforms, "ior", material.ior.value_or(1.5));
  // Sheen and clearcoat uniforms are written only when that effect is above 0; otherwise the map
  // keeps whatever values it already had.
  if (material.sheen > 0) {
    if (material.sheenColor) copyColor(uniforms, "sheenColor", *material.sheenColor);
    setNumber(uniforms, "sheenRoughness", material.sheenRoughness);
  }
  if (material.clearcoat() > 0) {
    setNumber(uniforms, "clearcoat", material.clearcoat());
    setNumber(uniforms, "clearcoatRoughness", material.clearcoatRoughness.value_or(0));
  }
  if (material.transmission() > 0) {
    // A transmissive physical material with no transmission target throws std::invalid_argument
    // before any transmission uniform is written.
    if (!transmissionRenderTarget) {
      throw std::invalid_argument("ENGINE.WebGLMaterials: a transmissive material needs the transmission target");
    }
    setNumber(uniforms, "transmission", material.transmission());
    setTexture(uniforms, "transmissionSamplerMap", transmissionRenderTarget->texture);
    // The size vector is a temporary that is copied into the entry's held vector.
    copyVector2(uniforms, "transmissionSamplerSize",
                Vector2(transmissionRenderTarget->width, transmissionRenderTarget->height));
    setNumber(uniforms, "thickness", material.thickness.value_or(0));
  }
  setNumber(uniforms, "attenuationDistance", material.attenuationDistance.value_or(0));
  if (material.attenuationColor) copyColor(uniforms, "attenuationColor", *material.attenuationColor);
  setNumber(uniforms, "specularIntensity", material.specularIntensity.value_or(1));
  if (material.specularColor) copyColor(uniforms, "specularColor", *material.specularColor);
}

void refreshUniformsCommon(Slots& uniforms, Material& material, WebGLProperties& properties) {
  setNumber(uniforms, "opacity", material.opacity);
  if (material.color) copyColor(uniforms, "diffuse", *material.color);
  if (material.emissive) {
    // Emissive is premultiplied by its intensity: (1, 0.5, 0) at intensity 2 becomes (2, 1, 0).
    // The material's own colour is left unchanged.
    copyColor(uniforms, "emissive", Color(*material.emissive).multiplyScalar(material.emissiveIntensity));
  }
  if (material.map) setTexture(uniforms, "map", material.map);
  if (material.alphaMap) setTexture(uniforms, "alphaMap", material.alphaMap);
  if (material.emissiveMap) setTexture(uniforms, "emissiveMap", material.emissiveMap);
  if (material.normalMap) {
    setTexture(uniforms, "normalMap", material.normalMap);
    Vector2 scale = material.normalScale ? *material.normalScale : Vector2(1, 1);
    // Back-side materials negate the normal scale, so the default (1, 1) becomes (-1, -1).
    if (material.side == BackSide) scale.negate();
    copyVector2(uniforms, "normalScale", scale);
  }
  const auto specularMap = material.specularMap();
  if (specularMap) setTexture(uniforms, "specularMap", specularMap);
  if (material.alphaTest() > 0) setNumber(uniforms, "alphaTest", material.alphaTest());

  // The renderer sets the property from the material's own map whenever it chooses the material's program (and
  // chooses again when that map changes), so a material without one has no property map to look up.
  if (material.envMap() != nullptr && properties.has(material)) {
    // The env map texture is taken from the renderer's property entry for the material, not from
    // `material.envMap()` itself. A missing entry or a property without a texture writes none of
    // these uniforms.
    const RendererPropertyMap& materialProperties = properties.get(material);
    if (const platform::Value* found = materialProperties.find("envMap")) {
      const auto property = found->asObject<TextureProperty>();
      if (const auto envMap = property ? property->texture : nullptr) {
        setTexture(uniforms, "envMap", envMap);
        // flipEnvMap is -1 only for a CubeTexture that is not a render-target texture. Any other
        // env map, including a cube render target, gets 1.
        const bool plainCube =
            dynamic_cast<const CubeTexture*>(envMap.get()) != nullptr && !envMap->isRenderTargetTexture;
        uniforms.at("flipEnvMap").setValue(plainCube ? -1 : 1);
        setNumber(uniforms, "reflectivity", material.reflectivity().value_or(1));
        setNumber(uniforms, "ior", material.ior.value_or(1.5));
        setNumber(uniforms, "refractionRatio", material.refractionRatio.value_or(0.98));
      }
    }
  }

  if (material.aoMap) {
    setTexture(uniforms, "aoMap", material.aoMap);
    setNumber(uniforms, "aoMapIntensity", material.aoMapIntensity.value_or(1));
  }

  Texture* uvScaleMap = nullptr;
  // The first non-null map in this order supplies uvTransform. A material with only a normal map
  // and an emissive map uses the normal map's transform.
  for (Texture* candidate : {material.map.get(), specularMap.get(), material.normalMap.get(),
                             material.roughnessMap.get(), material.metalnessMap.get(), material.alphaMap.get(),
                             material.emissiveMap.get()}) {
    if (candidate != nullptr) {
      uvScaleMap = candidate;
      break;
    }
  }
  if (uvScaleMap != nullptr) copyUvTransform(uniforms, "uvTransform", *uvScaleMap);
  // The ambient-occlusion map has its own transform, written to a separate uniform.
  if (material.aoMap) copyUvTransform(uniforms, "uv2Transform", *material.aoMap);
}

}  // namespace

WebGLMaterials::~WebGLMaterials() = default;

WebGLMaterials::RefreshKind WebGLMaterials::classify(const Material& material) {
  // Physical is tested only inside the Standard branch. Classes listed nowhere get None and have
  // nothing refreshed.
  if (isA<MeshBasicMaterial>(material) || isA<MeshDepthMaterial>(material)) return {Refresh::Common};
  if (isA<MeshPhongMaterial>(material)) return {Refresh::Phong};
  if (isA<MeshStandardMaterial>(material)) {
    return {isA<MeshPhysicalMaterial>(material) ? Refresh::Physical : Refresh::Standard};
  }
  if (isA<MeshDistanceMaterial>(material)) return {Refresh::Distance};
  if (isA<LineBasicMaterial>(material)) return {Refresh::LineBasic};
  if (isA<PointsMaterial>(material)) return {Refresh::Points};
  if (isA<SpriteMaterial>(material)) return {Refresh::Sprite};
  if (isA<ShaderMaterial>(material)) return {Refresh::Shader};
  return {Refresh::None};
}

void WebGLMaterials::refreshFogUniforms(UniformsMap& map, const Fog& fog, LookupCache* cache) const {
  Slots uniforms(map, cache);
  copyColor(uniforms, "fogColor", *fog.color);
  setNumber(uniforms, "fogNear", fog.near);
  // `fog.far` is a Number and is converted to double here; `fog.near` is written as it is.
  setNumber(uniforms, "fogFar", fog.far.toDouble());
}

void WebGLMaterials::refreshMaterialUniforms(UniformsMap& map, Material& material, double pixelRatio, double height,
                                             const std::shared_ptr<RenderTarget>& transmissionRenderTarget,
                                             LookupCache* cache) const {
  Slots uniforms(map, cache);
  // The switch reads the kind recorded for this material in `kinds_`, not a fresh classification.
  switch (kinds_.of(material).refresh) {
    case Refresh::Common:
      refreshUniformsCommon(uniforms, material, properties_);
      break;
    case Refresh::Phong:
      refreshUniformsCommon(uniforms, material, properties_);
      if (const auto specular = material.specular()) copyColor(uniforms, "specular", *specular);
      // Shininess defaults to 30 and is kept at 0.0001 or more, so 0 becomes 0.0001.
      setNumber(uniforms, "shininess", std::max(material.shininess.value_or(30), 0.0001));
      break;
    case Refresh::Standard:
    case Refresh::Physical:
      refreshUniformsCommon(uniforms, material, properties_);
      refreshUniformsStandard(uniforms, material);
      if (kinds_.of(material).refresh == Refresh::Physical) {
        refreshUniformsPhysical(uniforms, material, transmissionRenderTarget);
      }
      break;
    case Refresh::Distance: {
      // `classify` gives the Distance kind only to materials that pass the MeshDistanceMaterial
      // dynamic_cast, and this static_cast relies on that.
      const auto& distance = static_cast<const MeshDistanceMaterial&>(material);
      refreshUniformsCommon(uniforms, material, properties_);
      copyVector3(uniforms, "referencePosition", distance.referencePosition);
      setNumber(uniforms, "nearDistance", distance.nearDistance);
      setNumber(uniforms, "farDistance", distance.farDistance);
      break;
    }
    case Refresh::LineBasic:
      copyColor(uniforms, "diffuse", *material.color);
      setNumber(uniforms, "opacity", material.opacity);
      break;
    case Refresh::Points:
      copyColor(uniforms, "diffuse", *material.color);
      setNumber(uniforms, "opacity", material.opacity);
      // An unset size throws std::invalid_argument. Size 4 at pixel ratio 2 gives 8, and scale is
      // half the height, so a 720-pixel height gives 360.
      if (!material.size) throw std::invalid_argument("ENGINE.WebGLMaterials: a points material has no size");
      setNumber(uniforms, "size", *material.size * pixelRatio);
      setNumber(uniforms, "scale", height * 0.5);
      refreshMapAndAlpha(uniforms, material);
      break;
    case Refresh::Sprite:
      copyColor(uniforms, "diffuse", *material.color);
      setNumber(uniforms, "opacity", material.opacity);
      setNumber(uniforms, "rotation", material.rotation);
      refreshMapAndAlpha(uniforms, material);
      break;
    case Refresh::Shader:
      // Shader materials keep their own uniforms; this refresh only clears the flag that asks for
      // one.
      material.uniformsNeedUpdate = false;
      break;
    case Refresh::None:
      break;
  }
}


}  // namespace terravox::engine
