#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "terravox/engine/WeakMap.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class BaseBufferAttribute;
class BufferGeometry;
class Event;
class WebGLAttributes;
class WebGLBindingStates;
class WebGLInfo;

// The renderer's register of the geometries it draws: counts them in the statistics ("geometries"), uploads their
// attributes and morph attributes as vertex data, builds the line index that draws a mesh as wireframe, and frees
// every GL object of a geometry when it raises "dispose": the buffers of its index, attributes, morph attributes
// and wireframe index, and its vertex arrays.
//
// A wireframe index holds two indices per triangle edge: a, b, b, c, c, a for each complete triangle of the index,
// or of consecutive vertices without one (a trailing incomplete triangle is left out, so no index passes the last
// vertex). It is 16-bit while its largest value fits, else 32-bit, and is rebuilt when the geometry's index version
// rises.
//
// Owned by the renderer, which keeps the gl object, the attribute manager, the statistics and the binding states
// alive while it lives; the "dispose" listeners it adds do nothing once it is gone. UI thread only. Throws what the
// gl object throws.
class WebGLGeometries {
 public:
  WebGLGeometries(terravox_gl::OpenGLContextDesktop& gl, WebGLAttributes& attributes, WebGLInfo& info,
                  WebGLBindingStates& bindingStates);
  WebGLGeometries(const WebGLGeometries&) = delete;
  WebGLGeometries& operator=(const WebGLGeometries&) = delete;

  // Registers the geometry on first sight (listening for its "dispose") and returns it.
  BufferGeometry& get(BufferGeometry& geometry);
  // Uploads every attribute, then every morph attribute, as ARRAY_BUFFER data. The index is uploaded by the
  // vertex-array set-up.
  void update(BufferGeometry& geometry);
  // The geometry's line index, built on first request and rebuilt when its index changed.
  std::shared_ptr<BaseBufferAttribute> getWireframeAttribute(BufferGeometry& geometry);
  void onGeometryDispose(Event& event);
  // How many registered geometries have been disposed so far: a holder of a registered geometry knows from it
  // whether the registration may have ended.
  uint64_t disposals() const { return disposals_; }

 private:
  struct Wireframe {
    std::shared_ptr<BaseBufferAttribute> attribute;
  };

  void updateWireframeAttribute(BufferGeometry& geometry);

  [[maybe_unused]] terravox_gl::OpenGLContextDesktop& gl_;
  WebGLAttributes& attributes_;
  WebGLInfo& info_;
  WebGLBindingStates& bindingStates_;
  // Registered geometry ids and their "dispose" listeners.
  std::unordered_map<int64_t, EventDispatcher::ListenerId> geometries_;
  WeakMap<WeakMapKey, Wireframe> wireframeAttributes_;
  // Listeners hold a weak reference to this, so a dispose after the manager is gone does nothing.
  std::shared_ptr<WebGLGeometries*> self_;
  uint64_t disposals_ = 0;
};

}  // namespace terravox::engine
