/*
 * Packs a geometry's morph targets into one float array texture and feeds the per-draw weights to
 * the shader. `update` finds the target count, reuses the geometry's entry in `morphTextures_`
 * when its count still matches, and otherwise calls `entryFor`, which disposes any old entry and
 * builds a new texture. Each entry carries a "dispose" listener on its geometry. That listener
 * reaches the manager only through a weak copy of `self_`, so `onGeometryDispose` runs only while
 * the manager still exists, and it drops the entry and disposes its texture. The scratch vector
 * `morph_` is shared by every packing pass.
 */
#include "terravox/engine/renderers/webgl/WebGLMorphtargets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "terravox/engine/constants.h"
#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Denormalize.h"
#include "terravox/engine/renderers/webgl/MorphUniformSetter.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/textures/DataArrayTexture.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine {

namespace {

using AttributeList = std::vector<BufferGeometry::AttributePointer>;

// Gives a geometry without morph attributes under `name` a static empty list, so callers can test
// `empty()` and index it without a null check, and the returned reference never dangles.
const AttributeList& morphList(const BufferGeometry& geometry, const std::string& name) {
  static const AttributeList empty;
  const AttributeList* list = geometry.morphAttributes.find(name);
  return list != nullptr ? *list : empty;
}

}  // namespace

// `self_` holds a pointer to this object; the dispose listeners lock only a weak copy of it.
WebGLMorphtargets::WebGLMorphtargets(terravox_gl::OpenGLContextDesktop& gl, WebGLCapabilities& capabilities,
                                     WebGLTextures& textures)
    : gl_(gl), capabilities_(capabilities), textures_(textures), self_(std::make_shared<WebGLMorphtargets*>(this)) {}

void WebGLMorphtargets::update(const Object3D& object, BufferGeometry& geometry, MorphUniformSetter& uniforms) {
  if (!object.morphTargetInfluences) {
    throw std::invalid_argument("WebGLMorphtargets.update: the object has no morphTargetInfluences");
  }
  // The count comes from the first of the three names that has a list at all, even an empty one. A
  // present but empty "position" list gives 0 and stops the search, so normal and colour lists are
  // not consulted.
  size_t morphTargetsCount = 0;
  for (const char* name : {"position", "normal", "color"}) {
    if (const AttributeList* list = geometry.morphAttributes.find(name)) {
      morphTargetsCount = list->size();
      break;
    }
  }
  Entry* entry = morphTextures_.get(geometry);
  // A rebuild depends on the count alone; the same number of targets with changed contents keeps
  // the old texture.
  if (entry == nullptr || entry->count != morphTargetsCount) entry = &entryFor(geometry, morphTargetsCount);

  const std::vector<double>& influences = *object.morphTargetInfluences;
  double sum = 0;
  for (const double influence : influences) sum += influence;
  // With absolute targets and influences {0.25, 0.5}, the sum is 0.75 and the base influence is
  // 0.25. A sum above 1 makes it negative, and nothing clamps it.
  const double base = geometry.morphTargetsRelative ? 1.0 : 1.0 - sum;

  uniforms.setFloat("morphTargetBaseInfluence", base);
  uniforms.setFloatList("morphTargetInfluences", influences);
  uniforms.setTexture("morphTargetsTexture", *entry->texture, textures_);
  uniforms.setVector2("morphTargetsTextureSize", entry->size);
}

WebGLMorphtargets::Entry& WebGLMorphtargets::entryFor(BufferGeometry& geometry, size_t morphTargetsCount) {
  // The old entry is torn down first, because `set` below stores the new one under the same
  // geometry.
  if (Entry* old = morphTextures_.get(geometry)) {
    // The old listener would keep the old packed data alive until the geometry goes.
    geometry.removeEventListener("dispose", old->listener);
    old->texture->dispose();
    morphTextures_.remove(geometry);
  }

  const std::array<const AttributeList*, 3> kinds = {&morphList(geometry, "position"), &morphList(geometry, "normal"),
                                                     &morphList(geometry, "color")};
  const bool hasPosition = !kinds[0]->empty();
  const bool hasNormal = !kinds[1]->empty();
  const bool hasColor = !kinds[2]->empty();
  // The run length follows the last kind present, so colour without normals still gives 3 texels
  // per vertex, and the normal texel goes unused.
  const size_t vertexDataCount = hasColor ? 3 : hasNormal ? 2 : hasPosition ? 1 : 0;

  const BufferGeometry::AttributePointer position = geometry.getAttribute("position");
  const size_t vertexCount = position ? position->count() : 0;
  // Clamping to at least 1 keeps the row division below from dividing by zero when the capability
  // reports 0 or less.
  const size_t maxTextureSize = static_cast<size_t>(std::max(capabilities_.maxTextureSize, 1));
  size_t width = vertexCount * vertexDataCount;
  size_t height = 1;
  // For example, 5000 vertices with normals need 10000 texels; with a limit of 4096 that gives
  // height (10000+4095)/4096 = 3 and width 4096. The last row is only partly used.
  if (width > maxTextureSize) {
    height = (width + maxTextureSize - 1) / maxTextureSize;
    width = maxTextureSize;
  }

  // There are 4 floats per RGBA texel. Layer i starts at float `layerFloats * i` in the shared
  // buffer.
  const size_t layerFloats = width * height * 4;
  auto buffer = std::make_shared<terravox_gl::Float32Array>(layerFloats * morphTargetsCount);
  const std::span<float> data = buffer->span();
  auto texture = std::make_shared<DataArrayTexture>(buffer, static_cast<int>(width), static_cast<int>(height),
                                                    static_cast<int>(morphTargetsCount));
  texture->type = FloatType;
  // The flag makes the texture manager upload the packed data on its next use.
  texture->setNeedsUpdate(true);

  // The list that says how many vertices each target has: position targets, else normal, else colour ones.
  const AttributeList& primary = hasPosition ? *kinds[0] : hasNormal ? *kinds[1] : *kinds[2];
  for (size_t i = 0; i < morphTargetsCount; ++i) {
    // A target missing from the primary list leaves its whole layer unwritten.
    const BufferGeometry::AttributePointer target = i < primary.size() ? primary[i] : nullptr;
    // Never more vertices than the layer was sized for.
    const size_t targetVertices = target ? std::min(target->count(), vertexCount) : 0;
    for (size_t j = 0; j < targetVertices; ++j) {
      // Vertex j starts `j * vertexDataCount` texels into the layer. For example, with a run of 2,
      // vertex 3 starts at float 24 and its normal at float 28.
      const size_t stride = j * vertexDataCount * 4;
      for (size_t kind = 0; kind < kinds.size(); ++kind) {
        // Each kind has its fixed texel (position 0, normal 1, colour 2); the texels of absent kinds stay 0.
        if (i >= kinds[kind]->size()) continue;
        const size_t offset = layerFloats * i + stride + kind * 4;
        const BaseBufferAttribute* attribute = (*kinds[kind])[i].get();
        // Null attributes and attributes shorter than the target are skipped per kind, so one
        // short normal list does not stop the positions.
        if (attribute == nullptr || j >= attribute->count()) continue;
        // `morph_` is reused for every read, so packing allocates no vector per vertex.
        morph_.fromBufferAttribute(*attribute, j);
        if (attribute->normalized) denormalize(morph_, *attribute);
        data[offset] = static_cast<float>(morph_.x.toDouble());
        data[offset + 1] = static_cast<float>(morph_.y.toDouble());
        data[offset + 2] = static_cast<float>(morph_.z.toDouble());
        // Colours keep their alpha (1 without one); positions and normals have none.
        const bool isColor = kind == 2;
        const float alpha = attribute->itemSize() == 4 ? static_cast<float>(morph_.w.toDouble()) : 1.0f;
        data[offset + 3] = isColor ? alpha : 0.0f;
      }
    }
  }

  Entry entry;
  entry.count = morphTargetsCount;
  entry.texture = std::move(texture);
  entry.size = Vector2(static_cast<double>(width), static_cast<double>(height));
  // The lambda captures only the weak pointer. A dispose raised after this manager is destroyed
  // finds it expired and returns.
  const std::weak_ptr<WebGLMorphtargets*> manager = self_;
  entry.listener = geometry.addEventListener("dispose", [manager](Event& event) {
    const std::shared_ptr<WebGLMorphtargets*> alive = manager.lock();
    if (!alive) return;
    // Events whose target is not a BufferGeometry are ignored.
    if (auto* disposed = dynamic_cast<BufferGeometry*>(event.target)) (*alive)->onGeometryDispose(*disposed);
  });
  morphTextures_.set(geometry, std::move(entry));
  // The reference points into the map and stays valid only until the map next changes.
  return *morphTextures_.get(geometry);
}

void WebGLMorphtargets::onGeometryDispose(BufferGeometry& geometry) {
  Entry* entry = morphTextures_.get(geometry);
  if (entry == nullptr) return;
  // The shared pointer is copied before `remove` erases the entry, so the texture is still alive
  // when `dispose` runs.
  const std::shared_ptr<DataArrayTexture> texture = entry->texture;
  geometry.removeEventListener("dispose", entry->listener);
  morphTextures_.remove(geometry);
  texture->dispose();
}

}  // namespace terravox::engine
