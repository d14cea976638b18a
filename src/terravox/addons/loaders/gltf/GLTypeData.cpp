/*
 * Turns glTF component type codes into native typed arrays and engine buffer attributes. arrayKind
 * and getBytesPerElement map a code to an array kind and an element width. createList allocates an
 * array of that kind. view checks alignment and bounds, then copies a byte range into a new array.
 * createBufferAttribute takes ownership of an array and wraps it in the attribute class that
 * matches its kind.
 */
#include "terravox/addons/loaders/gltf/GLTypeData.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Int16BufferAttribute.h"
#include "terravox/engine/core/Int8BufferAttribute.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/core/Uint8BufferAttribute.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Int16Array.h"
#include "terravox_gl/native_array/Int8Array.h"
#include "terravox_gl/native_array/Uint16Array.h"
#include "terravox_gl/native_array/Uint32Array.h"
#include "terravox_gl/native_array/Uint8Array.h"

namespace terravox::addons {

namespace {

// glTF data is little-endian and is copied into native arrays byte for byte.
static_assert(std::endian::native == std::endian::little);

using Kind = terravox_gl::NativeArray::Kind;

// Casts the type-erased array to its concrete class and moves its storage into the attribute. The
// caller's switch on array->kind() is what makes the cast match.
template <typename Array, typename Attribute>
std::shared_ptr<engine::BufferAttribute> attributeOver(std::unique_ptr<terravox_gl::NativeArray> array, int itemSize,
                                                       bool normalized) {
  return std::make_shared<Attribute>(std::move(static_cast<Array&>(*array)), itemSize, normalized);
}

}  // namespace

// Codes outside 5120 to 5126, and 5124, give nullopt. createList turns that into an exception.
std::optional<Kind> GLTypeData::arrayKind() const {
  switch (type) {
    case 5120:
      return Kind::Int8;
    case 5121:
      return Kind::Uint8;
    case 5122:
      return Kind::Int16;
    case 5123:
      return Kind::Uint16;
    case 5125:
      return Kind::Uint32;
    case 5126:
      return Kind::Float32;
    default:
      return std::nullopt;
  }
}

// Widths in bytes. For example, 5123 gives 2 and 5126 gives 4. Unknown codes give nullopt, which
// view reports by throwing.
std::optional<size_t> GLTypeData::getBytesPerElement() const {
  switch (type) {
    case 5120:
    case 5121:
      return 1;
    case 5122:
    case 5123:
      return 2;
    case 5125:
    case 5126:
      return 4;
    default:
      return std::nullopt;
  }
}

// length counts elements, not bytes.
std::unique_ptr<terravox_gl::NativeArray> GLTypeData::createList(size_t length) const {
  const std::optional<Kind> kind = arrayKind();
  if (!kind) {
    throw std::invalid_argument(" GLTFHelper GLTypeData  createList type: " + std::to_string(type) +
                                " is not support ...");
  }
  switch (*kind) {
    case Kind::Int8:
      return std::make_unique<terravox_gl::Int8Array>(length);
    case Kind::Uint8:
      return std::make_unique<terravox_gl::Uint8Array>(length);
    case Kind::Int16:
      return std::make_unique<terravox_gl::Int16Array>(length);
    case Kind::Uint16:
      return std::make_unique<terravox_gl::Uint16Array>(length);
    case Kind::Uint32:
      return std::make_unique<terravox_gl::Uint32Array>(length);
    // The default label is never reached, because an unknown kind has already thrown above.
    case Kind::Float32:
    default:
      return std::make_unique<terravox_gl::Float32Array>(length);
  }
}

// byteOffset is in bytes and length in elements. For example, type 5126 with byteOffset 8 and
// length 3 copies 12 bytes, from byte 8 through byte 19, so bytes must hold at least 20. A
// byteOffset of 6 throws, because it is not a multiple of 4.
std::unique_ptr<terravox_gl::NativeArray> GLTypeData::view(const GLTFByteBuffer& bytes, uint64_t byteOffset,
                                                           uint64_t length) const {
  const std::optional<size_t> elementSize = getBytesPerElement();
  if (!elementSize) {
    throw std::invalid_argument(" GLTFHelper GLTypeData view type: " + std::to_string(type) + " is not support ...");
  }
  if (byteOffset % *elementSize != 0) {
    throw std::out_of_range("start offset " + std::to_string(byteOffset) + " is not a multiple of the element size " +
                            std::to_string(*elementSize));
  }
  uint64_t byteLength = 0;
  // The multiplication is checked for overflow, and byteOffset is checked against the size before
  // the subtraction, so the remaining length it computes cannot wrap.
  if (__builtin_mul_overflow(length, static_cast<uint64_t>(*elementSize), &byteLength) || byteOffset > bytes.size() ||
      byteLength > bytes.size() - byteOffset) {
    throw std::out_of_range(std::to_string(length) + " elements of " + std::to_string(*elementSize) +
                            " bytes from byte " + std::to_string(byteOffset) + " pass the end of " +
                            std::to_string(bytes.size()) + " bytes");
  }
  std::unique_ptr<terravox_gl::NativeArray> array = createList(static_cast<size_t>(length));
  // For a zero-length view, memcpy is not called at all, so it never receives pointers from empty
  // storage.
  if (byteLength > 0) std::memcpy(array->data(), bytes.data() + byteOffset, static_cast<size_t>(byteLength));
  return array;
}

// The attribute class follows the array's own kind, not this object's type code, so any array made
// by createList or view can be passed in.
std::shared_ptr<engine::BufferAttribute> GLTypeData::createBufferAttribute(
    std::unique_ptr<terravox_gl::NativeArray> array, int itemSize, bool normalized) {
  switch (array->kind()) {
    case Kind::Int8:
      return attributeOver<terravox_gl::Int8Array, engine::Int8BufferAttribute>(std::move(array), itemSize, normalized);
    case Kind::Uint8:
      return attributeOver<terravox_gl::Uint8Array, engine::Uint8BufferAttribute>(std::move(array), itemSize,
                                                                                  normalized);
    case Kind::Int16:
      return attributeOver<terravox_gl::Int16Array, engine::Int16BufferAttribute>(std::move(array), itemSize,
                                                                                  normalized);
    case Kind::Uint16:
      return attributeOver<terravox_gl::Uint16Array, engine::Uint16BufferAttribute>(std::move(array), itemSize,
                                                                                    normalized);
    case Kind::Uint32:
      return attributeOver<terravox_gl::Uint32Array, engine::Uint32BufferAttribute>(std::move(array), itemSize,
                                                                                    normalized);
    case Kind::Float32:
      return attributeOver<terravox_gl::Float32Array, engine::Float32BufferAttribute>(std::move(array), itemSize,
                                                                                      normalized);
    default:
      // Reached for any NativeArray kind other than the six handled above.
      throw std::invalid_argument("GLTFHelper createBufferAttribute  array.runtimeType : " + array->typeName() +
                                  " is not support yet");
  }
}

}  // namespace terravox::addons
