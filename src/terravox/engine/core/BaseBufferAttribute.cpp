/*
 * Gives every attribute kind its shared behaviour: a checked item size, a component read that
 * throws where getComponent gives nothing, conversion of raw elements to Number, and in-place
 * transforms of each item's first three components. It also defines the math types' readers of one
 * attribute item. These go only through getComponent and requireComponent, so they behave the same
 * over plain and interleaved attributes.
 */
#include "terravox/engine/core/BaseBufferAttribute.h"

#include <stdexcept>
#include <utility>

#include "terravox/engine/core/InterleavedBuffer.h"
#include "terravox/engine/core/detail/AttributePoints.h"
#include "terravox/engine/math/Box3.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Number.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/math/Vector4.h"

namespace terravox::engine {

BaseBufferAttribute::BaseBufferAttribute(int itemSize, std::string type, bool normalized)
    : type(std::move(type)), normalized(normalized), itemSize_(itemSize) {
  // An item size of 0 would make BufferAttribute's count a division by zero.
  if (itemSize < 1) {
    throw std::invalid_argument("BufferAttribute: itemSize must be at least 1, not " + std::to_string(itemSize));
  }
}

const std::shared_ptr<InterleavedBuffer>& BaseBufferAttribute::data() const {
  // A static null pointer, so the returned reference stays valid after the call.
  static const std::shared_ptr<InterleavedBuffer> none;
  return none;
}

Number BaseBufferAttribute::requireComponent(size_t index, size_t component) const {
  const std::optional<Number> value = getComponent(index, component);
  if (!value) {
    throw std::out_of_range(type + ": item " + std::to_string(index) + " of " + std::to_string(count()) +
                            " has no component " + std::to_string(component));
  }
  return *value;
}

Number BaseBufferAttribute::numberOf(const terravox_gl::NativeArray& array, size_t element) {
  // Integer arrays give their element cast to int64, so the Number keeps the integer kind. For
  // example, a Uint16 element 7 reads as the integer 7, and a Float32 element 7 reads as the
  // double 7.0.
  const double value = array.numberAt(element);
  if (array.isFloat()) return value;
  return static_cast<int64_t>(value);
}

namespace {

// Runs `transform` on each item's x, y, z and writes the result back; the count is read once.
template <typename Transform>
void transformItems(BaseBufferAttribute& attribute, Transform transform) {
  // Each item is read whole into the Vector3 before setXYZ writes x, y and z back together. An
  // attribute with fewer than three components throws std::out_of_range on its first item.
  const size_t count = attribute.count();
  Vector3 item;
  for (size_t i = 0; i < count; ++i) {
    item.fromBufferAttribute(attribute, i);
    transform(item);
    attribute.setXYZ(i, item.x, item.y, item.z);
  }
}

}  // namespace

BaseBufferAttribute& BaseBufferAttribute::applyMatrix4(const Matrix4& m) {
  transformItems(*this, [&](Vector3& item) { item.applyMatrix4(m); });
  return *this;
}

BaseBufferAttribute& BaseBufferAttribute::applyNormalMatrix(const Matrix3& m) {
  transformItems(*this, [&](Vector3& item) { item.applyNormalMatrix(m); });
  return *this;
}

BaseBufferAttribute& BaseBufferAttribute::transformDirection(const Matrix4& m) {
  transformItems(*this, [&](Vector3& item) { item.transformDirection(m); });
  return *this;
}

// The math types' readers of one attribute item (declared with the types, defined here beside the attribute
// they read, so that the math layer needs nothing from this one).

Box3& Box3::setFromBufferAttribute(const BaseBufferAttribute& attribute) {
  // When no point is visited, min stays at +Infinity and max at -Infinity, which is the empty box.
  double minX = Infinity, minY = Infinity, minZ = Infinity;
  double maxX = -Infinity, maxY = -Infinity, maxZ = -Infinity;
  // Strict comparisons: a NaN component replaces neither bound.
  detail::forEachPoint(attribute, [&](double x, double y, double z) {
    if (x < minX) minX = x;
    if (y < minY) minY = y;
    if (z < minZ) minZ = z;
    if (x > maxX) maxX = x;
    if (y > maxY) maxY = y;
    if (z > maxZ) maxZ = z;
  });
  min.set(minX, minY, minZ);
  max.set(maxX, maxY, maxZ);
  return *this;
}

namespace {

double floatComponent(const BaseBufferAttribute& attribute, size_t index, size_t component) {
  const Number value = attribute.requireComponent(index, component);
  // Vector2 accepts only double components. An integer attribute, such as a Uint16 one, throws
  // std::invalid_argument instead of being converted.
  if (!value.isDouble()) {
    throw std::invalid_argument("Vector2.fromBufferAttribute: " + attribute.type + " holds integers, not doubles");
  }
  return value.toDouble();
}

}  // namespace

Vector2& Vector2::fromBufferAttribute(const BaseBufferAttribute& attribute, size_t index) {
  x = floatComponent(attribute, index, 0);
  y = floatComponent(attribute, index, 1);
  return *this;
}

Vector3& Vector3::fromBufferAttribute(const BaseBufferAttribute& attribute, size_t index) {
  // Vector3 converts every component to double, whether the array holds integers or floats.
  x = attribute.requireComponent(index, 0).toDouble();
  y = attribute.requireComponent(index, 1).toDouble();
  z = attribute.requireComponent(index, 2).toDouble();
  return *this;
}

Vector4& Vector4::fromBufferAttribute(const BaseBufferAttribute& attribute, size_t index) {
  x = attribute.requireComponent(index, 0);
  y = attribute.requireComponent(index, 1);
  z = attribute.requireComponent(index, 2);
  // x, y and z must exist, but w falls back to 0 for items with fewer than four components.
  w = attribute.getW(index).value_or(Number(0));
  return *this;
}

}  // namespace terravox::engine
