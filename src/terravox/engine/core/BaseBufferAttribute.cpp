#include "terravox/engine/core/BaseBufferAttribute.h"

#include <stdexcept>
#include <utility>

#include "terravox/engine/core/InterleavedBuffer.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {

BaseBufferAttribute::BaseBufferAttribute(int itemSize, std::string type, bool normalized)
    : type(std::move(type)), normalized(normalized), itemSize_(itemSize) {
  if (itemSize < 1) {
    throw std::invalid_argument("BufferAttribute: itemSize must be at least 1, not " + std::to_string(itemSize));
  }
}

const std::shared_ptr<InterleavedBuffer>& BaseBufferAttribute::data() const {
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
  const double value = array.numberAt(element);
  if (array.isFloat()) return value;
  return static_cast<int64_t>(value);
}

namespace {

// Runs `transform` on each item's x, y, z and writes the result back; the count is read once.
template <typename Transform>
void transformItems(BaseBufferAttribute& attribute, Transform transform) {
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

}  // namespace terravox::engine
