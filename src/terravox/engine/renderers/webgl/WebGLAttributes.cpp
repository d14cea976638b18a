#include "terravox/engine/renderers/webgl/WebGLAttributes.h"

#include <string>
#include <string_view>
#include <utility>

#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/core/InterleavedBuffer.h"
#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

namespace {

using Gl = terravox_gl::OpenGLContextDesktop;

// Every buffer is static data; the attribute's own usage hint is not passed on.
constexpr int kStaticDraw = 35044;

// The GL element type and element size of an attribute kind tag; anything else is float data.
std::pair<int, int> describe(const std::string& type) {
  if (type == "Uint32BufferAttribute") return {Gl::UNSIGNED_INT, 4};
  if (type == "Int32BufferAttribute") return {Gl::INT, 4};
  if (type == "Uint16BufferAttribute") return {Gl::UNSIGNED_SHORT, 2};
  if (type == "Int16BufferAttribute") return {Gl::SHORT, 2};
  if (type == "Uint8BufferAttribute") return {Gl::UNSIGNED_BYTE, 1};
  if (type == "Int8BufferAttribute") return {Gl::BYTE, 1};
  return {Gl::FLOAT, 4};
}

bool isInterleaved(const BaseBufferAttribute& attribute) {
  // Through string_view, which tells texts of another length apart without comparing characters.
  return std::string_view(attribute.type) == "InterleavedBufferAttribute";
}

// The object the GL buffer belongs to: the shared buffer of an interleaved attribute, else the attribute.
const WeakMapKey& owner(const BaseBufferAttribute& attribute) {
  if (isInterleaved(attribute) && attribute.data()) return *attribute.data();
  return attribute;
}

int64_t versionOf(const BaseBufferAttribute& attribute) {
  if (isInterleaved(attribute) && attribute.data()) return attribute.data()->version;
  return attribute.version;
}

}  // namespace

WebGLAttributes::WebGLAttributes(terravox_gl::OpenGLContextDesktop& gl, WebGLCapabilities& capabilities)
    : gl_(gl), capabilities_(capabilities) {}

const WebGLAttributes::Entry* WebGLAttributes::get(const BaseBufferAttribute& attribute) const {
  return buffers_.get(owner(attribute));
}

void WebGLAttributes::update(const BaseBufferAttribute& attribute, int bufferType) {
  const WeakMapKey& key = owner(attribute);
  Entry* entry = buffers_.get(key);
  if (entry == nullptr) {
    buffers_.set(key, createBuffer(attribute, bufferType));
    return;
  }
  const int64_t version = versionOf(attribute);
  if (entry->version < version) {
    updateBuffer(*entry, attribute, bufferType);
    entry->version = version;
  }
}

void WebGLAttributes::remove(const BaseBufferAttribute& attribute) {
  const WeakMapKey& key = owner(attribute);
  if (const Entry* entry = buffers_.get(key)) {
    gl_.deleteBuffer(entry->buffer);
    buffers_.remove(key);
  }
}

WebGLAttributes::Entry WebGLAttributes::createBuffer(const BaseBufferAttribute& attribute, int bufferType) {
  const terravox_gl::NativeArray& array = attribute.array();
  Entry entry;
  entry.buffer = gl_.createBuffer();
  gl_.bindBuffer(bufferType, entry.buffer);
  entry.byteLength = array.lengthInBytes();
  gl_.bufferData(bufferType, static_cast<int64_t>(entry.byteLength), array, kStaticDraw);
  // An interleaved attribute's own tag would say nothing about the shared buffer: it is float data.
  const auto [type, bytes] = describe(isInterleaved(attribute) ? std::string() : attribute.type);
  entry.type = type;
  entry.bytesPerElement = bytes;
  entry.version = versionOf(attribute);
  return entry;
}

void WebGLAttributes::updateBuffer(Entry& entry, const BaseBufferAttribute& attribute, int bufferType) {
  const terravox_gl::NativeArray& array = attribute.array();
  const size_t byteLength = array.lengthInBytes();
  gl_.bindBuffer(bufferType, entry.buffer);
  if (byteLength != entry.byteLength) {
    // Overwriting in place would fail past the old storage and leave GL drawing the stale data.
    gl_.bufferData(bufferType, static_cast<int64_t>(byteLength), array, kStaticDraw);
    entry.byteLength = byteLength;
  } else {
    gl_.bufferSubData(bufferType, 0, array, 0, static_cast<int64_t>(byteLength));
  }
}

}  // namespace terravox::engine
