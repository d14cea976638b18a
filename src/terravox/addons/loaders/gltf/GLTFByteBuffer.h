#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace terravox::addons {

// Read-only bytes of a glTF buffer, a GLB body or a buffer view. A view shares the storage of the bytes it was cut
// from instead of copying them: nothing ever writes into loaded bytes (every attribute copies its elements out),
// so sharing is not observable and a large model's data is held once. Cheap to copy; the storage lives as long as
// any copy. Used by the glTF parser, its plug-ins and the binary container reader.
//
// A default-made buffer is null ("no bytes", the answer of a plug-in that does not handle a view), which differs
// from an empty range of real storage (a view without "byteLength").
class GLTFByteBuffer {
 public:
  GLTFByteBuffer() = default;
  // The whole of `storage`; a null storage gives a null buffer.
  explicit GLTFByteBuffer(std::shared_ptr<const std::vector<uint8_t>> storage);

  bool isNull() const { return storage_ == nullptr; }
  explicit operator bool() const { return !isNull(); }

  std::span<const uint8_t> bytes() const { return {data(), length_}; }
  const uint8_t* data() const;
  size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  // `length` bytes from `offset`, sharing the storage. Throws std::out_of_range, checked without overflow, when
  // the range passes the end.
  GLTFByteBuffer slice(uint64_t offset, uint64_t length) const;

  // The whole storage the bytes lie in, and where they start in it (for views such as an image Blob).
  const std::shared_ptr<const std::vector<uint8_t>>& storage() const { return storage_; }
  size_t offset() const { return offset_; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> storage_;
  size_t offset_ = 0;
  size_t length_ = 0;
};

}  // namespace terravox::addons
