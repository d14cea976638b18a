/*
 * Manages vertex array objects, one for each geometry id, program id and wireframe flag, together
 * with the attribute layout recorded in each. setup finds or makes the state for a draw and binds
 * its vertex array when it differs from the current one. It then compares the program's active
 * attributes with the geometry's to decide whether the pointers must be set again. If so, it
 * enables locations, points them into the WebGLAttributes buffers and disables the leftovers. The
 * per-state arrays mirror GL's per-location switches, so unchanged switches cost no call. States
 * are deleted per geometry or per program, and reset forces the next setup to rebuild.
 */
#include "terravox/engine/renderers/webgl/WebGLBindingStates.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/InterleavedBuffer.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/renderers/webgl/WebGLAttributes.h"

namespace terravox::engine {

namespace {

using Gl = terravox_gl::OpenGLContextDesktop;

// Whether the weak reference was taken from `object` itself. Compared by owner, so a reference to an object that
// has died since never matches a new object that happens to live at the same address.
template <typename T, typename U>
bool sameObject(const std::weak_ptr<T>& cached, const std::shared_ptr<U>& object) {
  // Both owner_before tests being false means the two share one control block. An empty weak_ptr
  // and a null shared_ptr also count as the same, so an attribute missing at cache time matches
  // one still missing.
  return !cached.owner_before(object) && !object.owner_before(cached);
}

bool isInterleaved(const BaseBufferAttribute& attribute) {
  // Through string_view, which tells texts of another length apart without comparing characters.
  return std::string_view(attribute.type) == "InterleavedBufferAttribute";
}

}  // namespace

WebGLBindingStates::WebGLBindingStates(terravox_gl::OpenGLContextDesktop& gl, WebGLExtensions& extensions,
                                       WebGLAttributes& attributes, WebGLCapabilities& capabilities)
    : maxVertexAttributes(static_cast<int>(gl.getParameter(Gl::MAX_VERTEX_ATTRIBS).asInt())),
      gl_(gl),
      extensions_(extensions),
      attributes_(attributes),
      capabilities_(capabilities),
      defaultState_(createBindingState(0)),
      currentState_(defaultState_.get()) {}

void WebGLBindingStates::setup(const Material& material, int64_t programId, const ProgramAttributes& programAttributes,
                               const BufferGeometry& geometry, const std::shared_ptr<BaseBufferAttribute>& index) {
  // Binding only on a change of state keeps consecutive draws of one geometry, program and
  // wireframe setting from rebinding.
  BindingState* state = getBindingState(geometry, programId, material);
  if (state != currentState_) {
    currentState_ = state;
    bindVertexArrayObject(state->object);
  }
  // needsUpdate reads currentState_, so it must run after the switch above; each vertex array
  // keeps its own record of what it was set up with.
  const bool updateBuffers = needsUpdate(geometry, programAttributes, index);
  if (updateBuffers) saveCache(geometry, programAttributes, index);
  // The index buffer goes through update on every setup, even when the layout is unchanged, so a
  // rise in its version is uploaded.
  if (index) attributes_.update(*index, Gl::ELEMENT_ARRAY_BUFFER);
  // forceUpdate_, set by reset, makes the first setup after a reset redo the pointers even when
  // the cache matches.
  if (updateBuffers || forceUpdate_) {
    forceUpdate_ = false;
    setupVertexAttributes(material, programAttributes, geometry);
    if (index) {
      // Bound while the vertex array is, the index buffer becomes part of it.
      if (const WebGLAttributes::Entry* entry = attributes_.get(*index)) {
        gl_.bindBuffer(Gl::ELEMENT_ARRAY_BUFFER, entry->buffer);
      }
    }
  }
}

void WebGLBindingStates::reset() {
  // resetDefaultState does nothing, so the default state keeps its cached attributes.
  resetDefaultState();
  forceUpdate_ = true;
  if (currentState_ == defaultState_.get()) return;
  currentState_ = defaultState_.get();
  bindVertexArrayObject(currentState_->object);
}

void WebGLBindingStates::resetDefaultState() {}

void WebGLBindingStates::dispose() {
  reset();
}

// Deletes every vertex array made for this geometry, across all programs and both wireframe
// settings, then forgets them.
void WebGLBindingStates::releaseStatesOfGeometry(const BufferGeometry& geometry) {
  const auto found = bindingStates_.find(geometry.id);
  if (found == bindingStates_.end()) return;
  for (auto& [programId, states] : found->second) {
    for (auto& [wireframe, state] : states) deleteState(*state);
  }
  bindingStates_.erase(found);
}

void WebGLBindingStates::releaseStatesOfProgram(int64_t programId) {
  // erase hands back the next iterator, so the loop advances either through it or through
  // std::next, never both; a geometry left with no programs is dropped.
  for (auto geometry = bindingStates_.begin(); geometry != bindingStates_.end();) {
    ProgramStates& programs = geometry->second;
    if (const auto found = programs.find(programId); found != programs.end()) {
      for (auto& [wireframe, state] : found->second) deleteState(*state);
      programs.erase(found);
    }
    geometry = programs.empty() ? bindingStates_.erase(geometry) : std::next(geometry);
  }
}

void WebGLBindingStates::deleteState(BindingState& state) {
  // The one-entry look-up cache must not keep pointing at a state that the caller is about to
  // free.
  if (&state == lastLookup_) lastLookup_ = nullptr;
  gl_.deleteVertexArray(state.object);
  // GL falls back to no vertex array when the bound one is deleted; the cache follows it.
  if (&state == currentState_) currentState_ = defaultState_.get();
}

WebGLBindingStates::BindingState* WebGLBindingStates::getBindingState(const BufferGeometry& geometry, int64_t programId,
                                                                      const Material& material) {
  // Consecutive draws mostly share geometry and program, so the previous draw's answer spares the three look-ups.
  const LookupKey key{geometry.id, programId, material.wireframe};
  // For example, two meshes sharing geometry 7 and program 3, neither wireframe, hit here on the
  // second draw.
  if (lastLookup_ != nullptr && lastLookupKey_ == key) return lastLookup_;
  // operator[] creates any missing level, so the first draw of a combination finds an empty slot
  // and gets a new vertex array.
  std::unique_ptr<BindingState>& state = bindingStates_[geometry.id][programId][material.wireframe];
  if (!state) state = createBindingState(gl_.createVertexArray());
  lastLookupKey_ = key;
  lastLookup_ = state.get();
  return state.get();
}

std::unique_ptr<WebGLBindingStates::BindingState> WebGLBindingStates::createBindingState(uint32_t vao) const {
  auto state = std::make_unique<BindingState>();
  // A non-positive limit gives empty arrays, so no location is tracked.
  const auto count = static_cast<size_t>(maxVertexAttributes > 0 ? maxVertexAttributes : 0);
  state->newAttributes.assign(count, 0);
  state->enabledAttributes.assign(count, 0);
  state->attributeDivisors.assign(count, 0);
  state->object = vao;
  return state;
}

void WebGLBindingStates::bindVertexArrayObject(uint32_t vao) {
  if (vao == 0) {
    platform::Console::print(" WebGLBindingStates  bindVertexArrayObject VAO is null");
    return;
  }
  gl_.bindVertexArray(vao);
}

bool WebGLBindingStates::needsUpdate(const BufferGeometry& geometry, const ProgramAttributes& programAttributes,
                                     const std::shared_ptr<BaseBufferAttribute>& index) const {
  // Only attributes with a location of 0 or more are counted. A name missing from the cache, or a
  // different count, means the program's attribute set changed.
  size_t attributesNum = 0;
  for (const auto& [name, programAttribute] : programAttributes) {
    if (programAttribute.location < 0) continue;
    const CachedAttribute* cached = currentState_->attributes.find(name);
    if (cached == nullptr) return true;
    // Looked at in place: a copy of the pointer would cost two atomic count changes per attribute and draw.
    static const std::shared_ptr<BaseBufferAttribute> none;
    const std::shared_ptr<BaseBufferAttribute>* found = geometry.attributes.find(name);
    const std::shared_ptr<BaseBufferAttribute>& geometryAttribute = found != nullptr ? *found : none;
    if (!sameObject(cached->attribute, geometryAttribute)) return true;
    // The attribute's data object is compared too. Swapping an interleaved attribute's buffer
    // while keeping the attribute object still triggers an update.
    if (geometryAttribute && !sameObject(cached->data, geometryAttribute->data())) return true;
    ++attributesNum;
  }
  return currentState_->attributesNum != attributesNum || !sameObject(currentState_->index, index);
}

void WebGLBindingStates::saveCache(const BufferGeometry& geometry, const ProgramAttributes& programAttributes,
                                   const std::shared_ptr<BaseBufferAttribute>& index) {
  // A fresh map replaces the old one, so names the program no longer uses drop out. A name the
  // geometry lacks is stored as an empty record.
  NamedMap<CachedAttribute> cache;
  size_t attributesNum = 0;
  for (const auto& [name, programAttribute] : programAttributes) {
    if (programAttribute.location < 0) continue;
    CachedAttribute record;
    if (const std::shared_ptr<BaseBufferAttribute> attribute = geometry.getAttribute(name)) {
      record.attribute = attribute;
      record.data = attribute->data();
    }
    cache.set(name, std::move(record));
    ++attributesNum;
  }
  currentState_->attributes = std::move(cache);
  currentState_->attributesNum = attributesNum;
  currentState_->index = index;
}

void WebGLBindingStates::setupVertexAttributes(const Material& material, const ProgramAttributes& programAttributes,
                                               const BufferGeometry& geometry) {
  initAttributes();
  for (const auto& [name, programAttribute] : programAttributes) {
    const int location = programAttribute.location;
    if (location < 0) continue;
    // A location past the GL limit has no slot in the per-state arrays, so it is skipped.
    if (location >= maxVertexAttributes) continue;
    const std::shared_ptr<BaseBufferAttribute> attribute = geometry.getAttribute(name);
    if (attribute) {
      const WebGLAttributes::Entry* entry = attributes_.get(*attribute);
      if (entry == nullptr) {
        platform::Console::print("WebGLBindingState setupVertexAttributes name: " + name + " attribute == null ");
        continue;
      }
      // Matrix attributes span several locations. A mat4 with itemSize 16 and locationSize 4 gives
      // perLocation 4; with 4-byte floats the stride is 64 and the offsets are 0, 16, 32 and 48.
      const int locationSize = programAttribute.locationSize > 0 ? programAttribute.locationSize : 1;
      const int size = attribute->itemSize();
      const int perLocation = size / locationSize;
      const int bytes = entry->bytesPerElement;
      int stride = size * bytes;
      int offset = 0;
      // For an interleaved attribute, stride and offset come from the shared buffer in elements
      // and are turned into bytes. A stride of 8 and an offset of 3 floats give 32 and 12.
      if (isInterleaved(*attribute) && attribute->data()) {
        stride = attribute->data()->stride() * bytes;
        offset = static_cast<const InterleavedBufferAttribute&>(*attribute).offset() * bytes;
      }
      // Every location the attribute spans must exist, or GL rejects the pointer calls.
      const int locations = std::min(locationSize, maxVertexAttributes - location);
      for (int i = 0; i < locations; ++i) enableAttributeAndDivisor(location + i);
      gl_.bindBuffer(Gl::ARRAY_BUFFER, entry->buffer);
      for (int i = 0; i < locations; ++i) {
        vertexAttribPointer(location + i, perLocation, entry->type, attribute->normalized, stride,
                            offset + static_cast<int64_t>(perLocation) * i * bytes);
      }
    } else if (material.defaultAttributeValues) {
      const platform::Value* value = material.defaultAttributeValues->find(name);
      if (value == nullptr || !value->isList()) continue;
      std::vector<double> values;
      for (const platform::Value& component : value->asList()) values.push_back(component.asDouble());
      // Any length other than 2, 3 or 4, including 1, takes the one-component call.
      switch (values.size()) {
        case 2:
          gl_.vertexAttrib2fv(location, values);
          break;
        case 3:
          gl_.vertexAttrib3fv(location, values);
          break;
        case 4:
          gl_.vertexAttrib4fv(location, values);
          break;
        default:
          gl_.vertexAttrib1fv(location, values);
          break;
      }
    }
  }
  disableUnusedAttributes();
}

void WebGLBindingStates::initAttributes() {
  // Clears this pass's marks; enableAttributeAndDivisor sets them again for each location used.
  std::fill(currentState_->newAttributes.begin(), currentState_->newAttributes.end(), 0);
}

void WebGLBindingStates::enableAttributeAndDivisor(int location) {
  const auto i = static_cast<size_t>(location);
  currentState_->newAttributes[i] = 1;
  // The enabled flags and divisors are cached per state, just as GL keeps them in the bound vertex
  // array.
  if (currentState_->enabledAttributes[i] == 0) {
    gl_.enableVertexAttribArray(location);
    currentState_->enabledAttributes[i] = 1;
  }
  // Every attribute set here is per vertex, so any divisor left nonzero goes back to 0.
  if (currentState_->attributeDivisors[i] != 0) {
    gl_.vertexAttribDivisor(location, 0);
    currentState_->attributeDivisors[i] = 0;
  }
}

void WebGLBindingStates::disableUnusedAttributes() {
  for (size_t i = 0; i < currentState_->enabledAttributes.size(); ++i) {
    // After a pass, every marked location has also been enabled, so a mismatch can only mean
    // enabled but unused this time.
    if (currentState_->enabledAttributes[i] != currentState_->newAttributes[i]) {
      gl_.disableVertexAttribArray(static_cast<int>(i));
      currentState_->enabledAttributes[i] = 0;
    }
  }
}

void WebGLBindingStates::vertexAttribPointer(int index, int size, int type, bool normalized, int stride,
                                             int64_t offset) {
  // INT and UNSIGNED_INT go through the integer variant, which takes no normalized flag; shorts
  // and bytes, like floats, use the float path.
  if (type == Gl::INT || type == Gl::UNSIGNED_INT) {
    gl_.vertexAttribIPointer(index, size, type, stride, offset);
  } else {
    gl_.vertexAttribPointer(index, size, type, normalized, stride, offset);
  }
}

}  // namespace terravox::engine
