#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "terravox/engine/core/BaseBufferAttribute.h"
#include "terravox/engine/math/Number.h"
#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

// A plain attribute: it owns its native array and stores item i at elements i x itemSize .. i x itemSize +
// itemSize - 1. `count` is the array length divided by itemSize, rounded down, so a last partial item is not
// counted (its elements stay readable through getAt and the item readers). Only the typed kinds
// (Float32BufferAttribute, Uint16BufferAttribute, ...) are ever made.
class BufferAttribute : public BaseBufferAttribute {
 public:
  terravox_gl::NativeArray& array() override { return *array_; }
  const terravox_gl::NativeArray& array() const override { return *array_; }
  size_t count() const override { return count_; }

  // Element j, or nothing at or beyond the end of the array.
  std::optional<Number> getAt(size_t element) const;
  std::optional<Number> getComponent(size_t index, size_t component) const override;

  // Store one component of item `index`, converted to the element type.
  BufferAttribute& setX(size_t index, double value) { return setComponent(index, 0, value); }
  BufferAttribute& setY(size_t index, double value) { return setComponent(index, 1, value); }
  BufferAttribute& setZ(size_t index, double value) { return setComponent(index, 2, value); }
  BufferAttribute& setW(size_t index, double value) { return setComponent(index, 3, value); }
  BufferAttribute& setXYZ(size_t index, double x, double y, double z) override;
  BufferAttribute& setXYZW(size_t index, double x, double y, double z, double w) override;

  void setNeedsUpdate(bool value = true) override;

  // Takes over the source's name, itemSize, normalized and type, and copies as many of its elements as this
  // array holds (no new array is made). `count` becomes the source's, but never more items than this array
  // holds. Throws std::invalid_argument, changing nothing, when one array holds floats and the other integers.
  BufferAttribute& copy(const BufferAttribute& source);
  // A new attribute of the same kind over a new array of the same length, copied from this one; version 0.
  std::shared_ptr<BaseBufferAttribute> clone() const override;
  // "itemSize", "type" (the array's class name), "array", "normalized", then "name" when set and
  // "updateRange" when it is not the whole array.
  platform::ValueMap toJSON() const override;

 protected:
  BufferAttribute(std::unique_ptr<terravox_gl::NativeArray> array, int itemSize, bool normalized, std::string type);

 private:
  BufferAttribute& setComponent(size_t index, size_t component, double value);
  // The element of the component, after checking that it lies inside the item and the array.
  size_t elementOf(size_t index, size_t component) const;

  std::unique_ptr<terravox_gl::NativeArray> array_;
  size_t count_;
};

}  // namespace terravox::engine
