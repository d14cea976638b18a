#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "terravox/addons/loaders/gltf/GLTFByteBuffer.h"
#include "terravox/engine/core/BufferAttribute.h"
#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::addons {

// One glTF component type (5120 signed byte, 5121 unsigned byte, 5122 signed short, 5123 unsigned short, 5125
// unsigned int, 5126 float): its element size, native arrays of its kind read from little-endian bytes, and the
// attribute kind that holds them. The accessor loader and the animation loader read every element through it.
class GLTypeData {
 public:
  explicit GLTypeData(int64_t type) : type(type) {}

  // Bytes per element, or none for a code outside the table.
  std::optional<size_t> getBytesPerElement() const;
  // The native array kind of the code, or none.
  std::optional<terravox_gl::NativeArray::Kind> arrayKind() const;

  // A new native array of `length` elements read from `bytes` starting `byteOffset` bytes in. Throws
  // std::out_of_range when the offset is not a multiple of the element size or the elements pass the end of the
  // bytes (checked before anything is allocated), std::invalid_argument for a code outside the table.
  std::unique_ptr<terravox_gl::NativeArray> view(const GLTFByteBuffer& bytes, uint64_t byteOffset,
                                                 uint64_t length) const;
  // A new zero-filled native array of `length` elements; std::invalid_argument for a code outside the table.
  std::unique_ptr<terravox_gl::NativeArray> createList(size_t length) const;

  // The attribute kind of the array's element kind (Uint16BufferAttribute for a Uint16Array, ...) over the array,
  // which it takes over. Throws std::invalid_argument for a kind no glTF code produces (Int32Array).
  static std::shared_ptr<engine::BufferAttribute> createBufferAttribute(std::unique_ptr<terravox_gl::NativeArray> array,
                                                                        int itemSize, bool normalized);

  int64_t type;
};

}  // namespace terravox::addons
