#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

// A list of numbers that keyframe tracks and interpolants read without owning a copy: either a shared list of
// doubles or a holder of a native array's memory (the arrays the glTF loader decodes its accessors into). Copies
// of a view share the same numbers, so a write through one (a track's `scale`) is seen by every other holder,
// including the native array it was made from.
//
// A native array is read in its own element type and widened to double per read. Indexing with [] is unchecked
// (interpolants check the size once per evaluation); `at` checks. Writing into a list handed over as read-only
// throws std::logic_error.
class NumberView {
 public:
  // A null list throws std::invalid_argument.
  NumberView(std::shared_ptr<std::vector<double>> list);
  NumberView(std::shared_ptr<const std::vector<double>> list);
  NumberView(std::nullptr_t);
  // Another holder of the array's memory; a disposed array throws std::invalid_argument.
  NumberView(const terravox_gl::NativeArray& array);

  size_t size() const { return list_ ? list_->size() : length_; }
  bool empty() const { return size() == 0; }

  double operator[](size_t index) const {
    if (list_) return (*list_)[index];
    return nativeAt(index);
  }
  // Throws std::out_of_range outside 0..size-1.
  double at(size_t index) const;
  double back() const { return at(size() - 1); }
  // Stores the value (a native array converts it as its own stores do). Throws std::out_of_range outside the
  // view and std::logic_error for a read-only list.
  void set(size_t index, double value);

  // The list behind the view, or null when it views a native array.
  const std::shared_ptr<const std::vector<double>>& list() const { return list_; }
  // The native array holder behind the view, or null when it is a list.
  const std::shared_ptr<terravox_gl::NativeArray>& nativeArray() const { return array_; }
  // Whether both views read the same memory.
  bool sharesWith(const NumberView& other) const;

  std::vector<double> toVector() const;

 private:
  double nativeAt(size_t index) const {
    const std::byte* element = bytes_ + index * elementSize_;
    switch (kind_) {
      case terravox_gl::NativeArray::Kind::Float32:
        return load<float>(element);
      case terravox_gl::NativeArray::Kind::Uint8:
        return load<uint8_t>(element);
      case terravox_gl::NativeArray::Kind::Uint16:
        return load<uint16_t>(element);
      case terravox_gl::NativeArray::Kind::Uint32:
        return load<uint32_t>(element);
      case terravox_gl::NativeArray::Kind::Int8:
        return load<int8_t>(element);
      case terravox_gl::NativeArray::Kind::Int16:
        return load<int16_t>(element);
      case terravox_gl::NativeArray::Kind::Int32:
        return load<int32_t>(element);
    }
    return 0;
  }
  template <typename T>
  static double load(const std::byte* element) {
    T value;
    std::memcpy(&value, element, sizeof(T));
    return static_cast<double>(value);
  }

  std::shared_ptr<const std::vector<double>> list_;
  // Set only when the list was handed over as writable.
  std::vector<double>* writableList_ = nullptr;
  std::shared_ptr<terravox_gl::NativeArray> array_;
  const std::byte* bytes_ = nullptr;
  size_t length_ = 0;
  size_t elementSize_ = 0;
  terravox_gl::NativeArray::Kind kind_ = terravox_gl::NativeArray::Kind::Float32;
};

}  // namespace terravox::engine
