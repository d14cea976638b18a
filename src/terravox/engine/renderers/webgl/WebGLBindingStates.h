#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "terravox/engine/core/NamedMap.h"
#include "terravox/engine/renderers/webgl/ProgramAttribute.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class BaseBufferAttribute;
class BufferGeometry;
class InterleavedBuffer;
class Material;
class WebGLAttributes;
class WebGLCapabilities;
class WebGLExtensions;

// Connects a geometry's attribute buffers to a linked program's attribute locations through GL vertex array
// objects: one per (geometry id, program id, wireframe flag). Each remembers which attribute objects (and which
// index) it was last set up with, so a geometry drawn again with the same program costs at most one
// bindVertexArray and the index upload check; pointers are issued again only when an attribute object was
// replaced, the index changed, or after `reset`. A version bump of the same attribute is an upload (the attribute
// manager's business), not a new set-up. INT and UNSIGNED_INT data goes through vertexAttribIPointer.
//
// A program is seen only through its id and its attribute map, so the program builder hands over what it has
// without this class knowing how programs are made. Vertex arrays are deleted with their geometry
// (`releaseStatesOfGeometry`, called on its "dispose") or with their program (`releaseStatesOfProgram`, called when
// the program is destroyed).
//
// Owned by the renderer, which keeps the gl object and the attribute manager alive while it lives. UI thread
// only. Throws what the gl object throws.
class WebGLBindingStates {
 public:
  using ProgramAttributes = NamedMap<ProgramAttribute>;

  WebGLBindingStates(terravox_gl::OpenGLContextDesktop& gl, WebGLExtensions& extensions, WebGLAttributes& attributes,
                     WebGLCapabilities& capabilities);
  WebGLBindingStates(const WebGLBindingStates&) = delete;
  WebGLBindingStates& operator=(const WebGLBindingStates&) = delete;

  // Binds the vertex array of (geometry, program, material's wireframe flag), uploads `index` (the geometry's
  // index, its wireframe index, or null) as ELEMENT_ARRAY_BUFFER data, and issues the attribute set-up when the
  // bound attribute objects or the index changed.
  void setup(const Material& material, int64_t programId, const ProgramAttributes& programAttributes,
             const BufferGeometry& geometry, const std::shared_ptr<BaseBufferAttribute>& index);

  // The next setup issues the whole attribute set-up; the current state becomes the default one (no vertex array,
  // which only prints a line).
  void reset();
  // Kept for the frame's end; the default state carries nothing that needs clearing.
  void resetDefaultState();
  void dispose();

  // Deletes every vertex array made for the geometry, across programs and wireframe flags.
  void releaseStatesOfGeometry(const BufferGeometry& geometry);
  // Deletes every vertex array made for the program, across geometries.
  void releaseStatesOfProgram(int64_t programId);

  const int maxVertexAttributes;

 private:
  // What a vertex array was last set up with for one program attribute name.
  struct CachedAttribute {
    std::weak_ptr<BaseBufferAttribute> attribute;
    std::weak_ptr<InterleavedBuffer> data;
  };

  struct BindingState {
    // 1 for each location enabled during the current set-up.
    std::vector<uint8_t> newAttributes;
    // 1 for each location whose array is enabled in this vertex array.
    std::vector<uint8_t> enabledAttributes;
    std::vector<int> attributeDivisors;
    // The vertex array; 0 for the default state, which has none.
    uint32_t object = 0;
    NamedMap<CachedAttribute> attributes;
    std::weak_ptr<BaseBufferAttribute> index;
    std::optional<size_t> attributesNum;
  };

  // Per program id, per wireframe flag.
  using ProgramStates = std::map<int64_t, std::map<bool, std::unique_ptr<BindingState>>>;

  BindingState* getBindingState(const BufferGeometry& geometry, int64_t programId, const Material& material);
  std::unique_ptr<BindingState> createBindingState(uint32_t vao) const;
  void bindVertexArrayObject(uint32_t vao);
  bool needsUpdate(const BufferGeometry& geometry, const ProgramAttributes& programAttributes,
                   const std::shared_ptr<BaseBufferAttribute>& index) const;
  void saveCache(const BufferGeometry& geometry, const ProgramAttributes& programAttributes,
                 const std::shared_ptr<BaseBufferAttribute>& index);
  void setupVertexAttributes(const Material& material, const ProgramAttributes& programAttributes,
                             const BufferGeometry& geometry);
  void initAttributes();
  void enableAttributeAndDivisor(int location);
  void disableUnusedAttributes();
  void vertexAttribPointer(int index, int size, int type, bool normalized, int stride, int64_t offset);
  // Deletes the vertex array of a state that is going away; the default state takes over when it was current.
  void deleteState(BindingState& state);

  terravox_gl::OpenGLContextDesktop& gl_;
  [[maybe_unused]] WebGLExtensions& extensions_;
  WebGLAttributes& attributes_;
  [[maybe_unused]] WebGLCapabilities& capabilities_;
  std::unique_ptr<BindingState> defaultState_;
  BindingState* currentState_;
  // Ordered, so releases delete in a stable order.
  std::map<int64_t, ProgramStates> bindingStates_;
  bool forceUpdate_ = false;
  // The state the last look-up found, by geometry id, program id and wireframe.
  struct LookupKey {
    int64_t geometry = 0;
    int64_t program = 0;
    bool wireframe = false;
    bool operator==(const LookupKey&) const = default;
  };
  LookupKey lastLookupKey_;
  BindingState* lastLookup_ = nullptr;
};

}  // namespace terravox::engine
