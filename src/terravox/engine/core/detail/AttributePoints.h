#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"
#include "terravox/engine/math/Number.h"
#include "terravox_gl/native_array/Float32Array.h"
#include "terravox_gl/native_array/Uint16Array.h"
#include "terravox_gl/native_array/Uint32Array.h"

namespace terravox::engine::detail {

// Reads the first three components of an attribute's items as doubles, for the loops of bounds computations and
// picking. Float attributes (plain or interleaved) with at least three components are read straight from their
// array, which holds every item below count(); other kinds go through the checked readers, which throw
// std::out_of_range for items of fewer than three components. Callers keep item numbers below count().
class PointReader {
 public:
  explicit PointReader(const BaseBufferAttribute& attribute) : attribute_(&attribute), count_(attribute.count()) {
    const terravox_gl::NativeArray& array = attribute.array();
    if (!array.isFloat() || attribute.itemSize() < 3) return;
    stride_ = static_cast<size_t>(attribute.itemSize());
    size_t offset = 0;
    if (const auto* interleaved = dynamic_cast<const InterleavedBufferAttribute*>(&attribute)) {
      stride_ = static_cast<size_t>(interleaved->data()->stride());
      offset = static_cast<size_t>(interleaved->offset());
    }
    floats_ = static_cast<const terravox_gl::Float32Array&>(array).span().data() + offset;
  }

  size_t count() const { return count_; }

  void read(size_t item, double& x, double& y, double& z) const {
    if (floats_ != nullptr) {
      const float* components = floats_ + item * stride_;
      x = components[0];
      y = components[1];
      z = components[2];
    } else {
      x = attribute_->requireComponent(item, 0).toDouble();
      y = attribute_->requireComponent(item, 1).toDouble();
      z = attribute_->requireComponent(item, 2).toDouble();
    }
  }

 private:
  const BaseBufferAttribute* attribute_;
  size_t count_;
  const float* floats_ = nullptr;
  size_t stride_ = 0;
};

// Calls visit(x, y, z) with the first three components of items 0 .. count - 1 of the attribute, in item order.
template <typename Visit>
void forEachPoint(const BaseBufferAttribute& attribute, Visit&& visit) {
  const PointReader reader(attribute);
  double x, y, z;
  for (size_t i = 0; i < reader.count(); ++i) {
    reader.read(i, x, y, z);
    visit(x, y, z);
  }
}

// Reads the vertex numbers of an index attribute for picking loops: straight from 16- and 32-bit unsigned arrays,
// through the checked reader otherwise (truncated towards zero). A value that names no vertex (negative, NaN or
// missing) reads as the largest size_t, so a caller's check against the vertex count rejects it. Callers keep
// positions below count().
class IndexReader {
 public:
  explicit IndexReader(const BaseBufferAttribute& index) : index_(&index), count_(index.count()) {
    if (index.itemSize() != 1) return;
    const terravox_gl::NativeArray& array = index.array();
    if (array.kind() == terravox_gl::NativeArray::Kind::Uint16) {
      shorts_ = static_cast<const terravox_gl::Uint16Array&>(array).span().data();
    } else if (array.kind() == terravox_gl::NativeArray::Kind::Uint32) {
      words_ = static_cast<const terravox_gl::Uint32Array&>(array).span().data();
    }
  }

  size_t count() const { return count_; }

  size_t read(size_t position) const {
    if (shorts_ != nullptr) return shorts_[position];
    if (words_ != nullptr) return words_[position];
    return readChecked(position);
  }

 private:
  size_t readChecked(size_t position) const {
    constexpr size_t none = std::numeric_limits<size_t>::max();
    const std::optional<Number> value = index_->getX(position);
    if (!value) return none;
    const double number = value->toDouble();
    if (!(number >= 0) || number >= static_cast<double>(none)) return none;
    return static_cast<size_t>(number);
  }

  const BaseBufferAttribute* index_;
  size_t count_;
  const uint16_t* shorts_ = nullptr;
  const uint32_t* words_ = nullptr;
};

}  // namespace terravox::engine::detail
