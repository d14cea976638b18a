#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "terravox_gl/native_array/NativeBlock.h"

namespace terravox_gl {

// Base of the fixed-length typed arrays whose elements live in native memory (NativeBlock), so that their address
// can go to GL without copying: vertex and index data, uniform arrays, bone matrices, texture pixels. The seven
// concrete kinds (Float32Array, Uint8Array, Uint16Array, Uint32Array, Int8Array, Int16Array, Int32Array) add typed
// element access; this base gives what code that handles any kind needs (the gl object, buffer attributes).
//
// Ownership: an array holds one reference to its block. toTypedList/viewArray make another holder of the same
// block, clone/cloneArray make an independent copy. dispose drops this holder's reference early; from then on
// every element access and data() on this holder throws, while other holders of the block keep working.
// Every element access is bounds-checked; span() on the typed kinds gives unchecked access for hot loops.
class NativeArray {
 public:
  enum class Kind { Float32, Uint8, Uint16, Uint32, Int8, Int16, Int32 };

  virtual ~NativeArray() = default;
  NativeArray(const NativeArray&) = delete;
  NativeArray& operator=(const NativeArray&) = delete;

  Kind kind() const { return kind_; }
  // True for the real-number kind (Float32Array), false for the integer kinds.
  bool isFloat() const { return kind_ == Kind::Float32; }
  // The class name: "Float32Array", "Uint8Array", ..., "NativeInt8Array" for the clone of an Int8Array.
  virtual std::string typeName() const = 0;

  size_t length() const { return size_; }
  size_t lengthInBytes() const { return size_ * oneByteSize_; }
  // Bytes per element: 4, 2 or 1.
  size_t oneByteSize() const { return oneByteSize_; }
  bool disposed() const { return block_ == nullptr; }

  // Start of the elements; what GL calls receive. Throws std::runtime_error after dispose.
  void* data();
  const void* data() const;
  // The shared block behind this array (null after dispose); holding it keeps the memory alive.
  const std::shared_ptr<NativeBlock>& block() const { return block_; }

  // Element access for code that handles any kind: the element widened to a double (exact for every kind).
  // Throws std::out_of_range outside 0..length-1 and std::runtime_error after dispose.
  double numberAt(size_t index) const;
  // Stores a number into any kind: the nearest 32-bit float, or for the integer kinds the low bits of the value
  // truncated towards zero (a value that is not finite, or beyond 64-bit integers, throws std::invalid_argument).
  void setNumberAt(size_t index, double value);

  // Copies min(this length, other length) elements from `other`, which must be of the same element family
  // (real or integer; std::invalid_argument otherwise), converting each as a store does.
  void copy(const NativeArray& other);

  // An independent array of the same kind and values (a NativeInt8Array for an Int8Array).
  virtual std::unique_ptr<NativeArray> cloneArray() const = 0;
  // Another holder of the same block, of the same kind: writes through one are seen by the other.
  virtual std::unique_ptr<NativeArray> viewArray() const = 0;

  // Drops this array's reference to its block; the memory is freed when no other holder is left.
  // A second call does nothing.
  void dispose() { block_.reset(); }

 protected:
  // A new zero-filled block of `length` elements.
  NativeArray(Kind kind, size_t length);
  // A holder of an existing block, which must be large enough for `length` elements (std::out_of_range otherwise).
  NativeArray(Kind kind, std::shared_ptr<NativeBlock> block, size_t length);
  NativeArray(NativeArray&& other) noexcept = default;
  NativeArray& operator=(NativeArray&& other) noexcept = default;

  // The element bytes, after checking that the array is live and, for the indexed form, that the index is in range.
  std::byte* liveBytes() const;
  std::byte* elementBytes(size_t index) const;
  [[noreturn]] void throwDisposed() const;
  [[noreturn]] void throwIndex(size_t index) const;

 private:
  Kind kind_;
  size_t size_;
  size_t oneByteSize_;
  std::shared_ptr<NativeBlock> block_;
};

}  // namespace terravox_gl
