#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "terravox/engine/WeakMap.h"
#include "terravox/engine/WeakMapKey.h"
#include "terravox_gl/openGL/Buffer.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

class BaseBufferAttribute;
class WebGLCapabilities;

// The GL buffers behind the geometries' attribute arrays: one buffer per plain attribute, and one per interleaved
// buffer shared by all of its attributes. A buffer is made and filled on the first update and filled again, whole,
// when the attribute's version has risen since; an array whose byte length changed gets new storage (bufferData),
// one of the same length is overwritten in place (bufferSubData). Every buffer is uploaded as static data.
//
// The GL element type is chosen by the attribute object's kind tag ("Float32BufferAttribute", ...), not by the
// kind of its array: any other kind, and every interleaved buffer, is described as 32-bit floats.
//
// Owned by the renderer; the geometry manager, the vertex-array binding and the indexed draw share it. Entries are
// keyed weakly by the attribute (or interleaved buffer) and dropped by `remove`. UI thread only. Throws what the gl
// object throws (a disposed array cannot be uploaded).
class WebGLAttributes {
 public:
  // What a buffer was made from and how the vertex-array set-up describes it.
  struct Entry {
    terravox_gl::Buffer buffer;
    // FLOAT, UNSIGNED_INT, INT, UNSIGNED_SHORT, SHORT, UNSIGNED_BYTE or BYTE.
    int type = 0;
    int bytesPerElement = 4;
    // The attribute's (or interleaved buffer's) version at the last upload.
    int64_t version = 0;
    // Bytes of storage GL holds for the buffer.
    size_t byteLength = 0;
  };

  WebGLAttributes(terravox_gl::OpenGLContextDesktop& gl, WebGLCapabilities& capabilities);
  WebGLAttributes(const WebGLAttributes&) = delete;
  WebGLAttributes& operator=(const WebGLAttributes&) = delete;

  // The entry of the attribute (of its interleaved buffer for an interleaved attribute), or null before its first
  // update.
  const Entry* get(const BaseBufferAttribute& attribute) const;
  // Makes the buffer on first use, uploads again when the version rose. `bufferType` is ARRAY_BUFFER for vertex
  // data, ELEMENT_ARRAY_BUFFER for indices.
  void update(const BaseBufferAttribute& attribute, int bufferType);
  // Deletes the buffer and forgets the entry; nothing happens without one.
  void remove(const BaseBufferAttribute& attribute);

 private:
  Entry createBuffer(const BaseBufferAttribute& attribute, int bufferType);
  void updateBuffer(Entry& entry, const BaseBufferAttribute& attribute, int bufferType);

  terravox_gl::OpenGLContextDesktop& gl_;
  [[maybe_unused]] WebGLCapabilities& capabilities_;
  WeakMap<WeakMapKey, Entry> buffers_;
};

}  // namespace terravox::engine
