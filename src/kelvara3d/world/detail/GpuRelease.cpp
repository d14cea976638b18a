/*
 * Walks a node tree and asks each geometry, material, texture, skeleton, water mirror and node to
 * dispose itself, so the renderer frees what it made for them. Materials go through
 * `releaseMaterial`, which collects the textures from fixed map fields and from any texture-valued
 * uniforms before disposing the material itself.
 */
#include "kelvara3d/world/detail/GpuRelease.h"

#include <memory>

#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/objects/Skeleton.h"
#include "terravox/engine/renderers/shaders/UniformEntry.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox/objects/Reflector.h"
#include "terravox/objects/Refractor.h"
#include "terravox/objects/Water.h"

namespace kelvara3d::detail {

namespace {

using terravox::engine::Material;
using terravox::engine::Texture;

void releaseTexture(const std::shared_ptr<Texture>& texture) {
  // A render target's texture goes with its target.
  if (texture && !texture->isRenderTargetTexture) texture->dispose();
}

void releaseMaterial(Material& material) {
  // Null fields in this list are passed on and skipped by `releaseTexture`.
  for (const auto& texture :
       {material.map, material.matcap, material.roughnessMap, material.metalnessMap, material.aoMap, material.alphaMap,
        material.normalMap, material.emissiveMap, material.specularMap(), material.envMap()}) {
    releaseTexture(texture);
  }
  if (material.uniforms) {
    for (const auto& [name, entry] : *material.uniforms) {
      // A uniform with no value, or whose value holds no texture, reaches the same null check in
      // `releaseTexture`.
      if (entry && entry->hasValue()) releaseTexture(entry->value().texture());
    }
  }
  material.dispose();
}

}  // namespace

void releaseGpuResources(terravox::engine::Object3D& root) {
  root.traverse([](terravox::engine::Object3D& node) {
    if (node.geometry) node.geometry->dispose();
    if (node.material.isList()) {
      for (const auto& material : node.material.list()) {
        if (material) releaseMaterial(*material);
      }
    } else if (!node.material.isNull() && node.material.single()) {
      releaseMaterial(*node.material.single());
    }
    if (node.skeleton) node.skeleton->dispose();
    // The water's reflector and refractor are disposed explicitly, before the node's own dispose.
    if (auto* water = dynamic_cast<terravox::Water*>(&node)) {
      if (water->reflector) water->reflector->dispose();
      if (water->refractor) water->refractor->dispose();
    }
    // Lights give back their shadow maps, the mirror effects their targets.
    node.dispose();
  });
}

}  // namespace kelvara3d::detail
