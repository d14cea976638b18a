#pragma once

// The growable file-wide number lists of the OBJ parse state (positions, normals, colours, texture coordinates as
// read). A list grows by whole chunks instead of moving everything to a bigger block, so a large model's values
// are written once, and an entry's values stay at one address while the file is read.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace terravox::addons::detail {

template <typename T>
class ChunkedList {
 public:
  // A multiple of 2 and 3, so that no entry of 2 or 3 values is split between chunks; small enough that the
  // allocator serves chunks from its heap rather than mapping fresh pages for each.
  static constexpr size_t chunkSize = 6144;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T operator[](size_t index) const { return chunks_[index / chunkSize][index % chunkSize]; }
  // The `count` values from `index` on, which must lie in one chunk (true for an entry at an entry boundary).
  const T* at(size_t index) const { return &chunks_[index / chunkSize][index % chunkSize]; }

  void push_back(T value) {
    if (cursor_ == end_) grow();
    *cursor_++ = value;
    ++size_;
  }

  // One entry of a fixed number of values, copied without a library call.
  template <size_t Count>
  void append(const T (&values)[Count]) {
    if (static_cast<size_t>(end_ - cursor_) < Count) return append(values, Count);
    for (size_t i = 0; i < Count; ++i) cursor_[i] = values[i];
    cursor_ += Count;
    size_ += Count;
  }

  void append(const T* values, size_t count) {
    if (static_cast<size_t>(end_ - cursor_) >= count) {
      std::copy(values, values + count, cursor_);
      cursor_ += count;
      size_ += count;
      return;
    }
    for (size_t i = 0; i < count; ++i) push_back(values[i]);
  }

  void appendRepeated(T value, size_t count) {
    for (size_t i = 0; i < count; ++i) push_back(value);
  }

  // Copies every value, converted to U, to `out`, which must hold size() values.
  template <typename U>
  void copyTo(U* out) const {
    size_t left = size_;
    for (const auto& chunk : chunks_) {
      const size_t count = std::min(left, chunkSize);
      if constexpr (std::is_same_v<T, U>) {
        std::memcpy(out, chunk.get(), count * sizeof(T));
      } else {
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<U>(chunk[i]);
      }
      out += count;
      left -= count;
    }
  }

  void clear() {
    chunks_.clear();
    cursor_ = end_ = nullptr;
    size_ = 0;
  }

 private:
  void grow() {
    chunks_.push_back(std::make_unique_for_overwrite<T[]>(chunkSize));
    cursor_ = chunks_.back().get();
    end_ = cursor_ + chunkSize;
  }

  std::vector<std::unique_ptr<T[]>> chunks_;
  T* cursor_ = nullptr;
  T* end_ = nullptr;
  size_t size_ = 0;
};

}  // namespace terravox::addons::detail
