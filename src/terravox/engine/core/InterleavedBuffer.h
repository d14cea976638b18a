#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "terravox/engine/WeakMapKey.h"
#include "terravox/engine/core/UpdateRange.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

// Vertex records laid back to back in one native array, `stride` elements each, shared by the interleaved
// attributes that read their components at fixed offsets inside each record (the sprites' unit quad: x, y, z, u,
// v). The renderer keeps one GL buffer per interleaved buffer (it is a WeakMap key) and uploads it again when
// `version` has risen, whichever of its attributes was marked.
class InterleavedBuffer : public WeakMapKey {
 public:
  // Throws std::invalid_argument for a stride below 1 or a null array.
  InterleavedBuffer(terravox_gl::Float32Array array, int stride);
  InterleavedBuffer(std::unique_ptr<terravox_gl::NativeArray> array, int stride);
  InterleavedBuffer(const InterleavedBuffer&) = delete;
  InterleavedBuffer& operator=(const InterleavedBuffer&) = delete;

  terravox_gl::NativeArray& array() { return *array_; }
  const terravox_gl::NativeArray& array() const { return *array_; }
  int stride() const { return stride_; }
  // Number of whole vertex records: the array length divided by the stride, rounded down.
  size_t count() const { return count_; }

  // Every call raises `version` by one.
  void setNeedsUpdate(bool value = true);
  // A new buffer with its own copy of the records, the same stride and usage, version 0 and a new uuid.
  std::shared_ptr<InterleavedBuffer> clone() const;

  int64_t usage = 35044;
  UpdateRange updateRange;
  int64_t version = 0;
  std::string uuid;
  std::string type = "InterleavedBuffer";

 private:
  std::unique_ptr<terravox_gl::NativeArray> array_;
  int stride_;
  size_t count_;
};

}  // namespace terravox::engine
