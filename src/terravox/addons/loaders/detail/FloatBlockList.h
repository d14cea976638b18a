#pragma once

// The per-object vertex streams of the OBJ parse state. Values go straight into the native block that becomes the
// attribute's array, so a parsed model is not copied once more at the end. The reader tells each list how many
// values its object will need, from a quick count of the object's statements; the list takes a block of that size
// on its first value and moves to a larger block only when the count fell short (a statement the count could not
// see), so a model is written once, into memory that GL can take as it is.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/NativeBlock.h"

namespace terravox::addons::detail {

class FloatBlockList {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Adds `count` to the number of values the list expects; the next block it takes holds at least that many.
  void expect(size_t count) { expected_ += count; }

  template <size_t Count>
  void append(const float (&values)[Count]) {
    float* out = room(Count);
    for (size_t i = 0; i < Count; ++i) out[i] = values[i];
    size_ += Count;
  }

  void append(const float* values, size_t count) {
    if (count == 0) return;
    std::memcpy(room(count), values, count * sizeof(float));
    size_ += count;
  }

  // Copies every value to `out`, which must hold size() values.
  void copyTo(float* out) const {
    if (size_ != 0) std::memcpy(out, data_, size_ * sizeof(float));
  }

  // The values as a native array of size() elements, which takes over the block; the list is empty afterwards.
  terravox_gl::Float32Array release() {
    // A count far above what came is moved to a block of the right size, so an odd file cannot hold on to
    // memory it never used.
    if (block_ && capacity_ - size_ > std::max<size_t>(size_ / 4, 4096)) resize(size_);
    terravox_gl::Float32Array array = block_ ? terravox_gl::Float32Array(std::move(block_), size_)
                                             : terravox_gl::Float32Array(0);
    clear();
    return array;
  }

  void clear() {
    block_.reset();
    data_ = nullptr;
    size_ = capacity_ = expected_ = 0;
  }

 private:
  // The smallest block taken when nothing was expected: enough for a small object at one allocation.
  static constexpr size_t smallestBlock = 1536;

  float* room(size_t count) {
    if (capacity_ - size_ < count) resize(std::max({size_ + count, expected_, capacity_ * 2, smallestBlock}));
    return data_ + size_;
  }

  void resize(size_t capacity) {
    std::shared_ptr<terravox_gl::NativeBlock> block = terravox_gl::NativeBlock::allocate(capacity * sizeof(float));
    auto* data = reinterpret_cast<float*>(block->bytes());
    if (size_ != 0) std::memcpy(data, data_, size_ * sizeof(float));
    block_ = std::move(block);
    data_ = data;
    capacity_ = capacity;
  }

  std::shared_ptr<terravox_gl::NativeBlock> block_;
  float* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t expected_ = 0;
};

}  // namespace terravox::addons::detail
