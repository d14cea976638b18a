/*
 * Implements the plain attribute over one owned native array. Reads map item and component to
 * element index x itemSize + component and give nothing outside the array, while writes go through
 * elementOf and throw instead. clone first builds a zero-filled attribute of the same array kind
 * and length, then fills it through copy. copy works only between arrays of the same number
 * family. toJSON writes the elements with their array's own number kind.
 */
#include "terravox/engine/core/BufferAttribute.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/core/Int16BufferAttribute.h"
#include "terravox/engine/core/Int32BufferAttribute.h"
#include "terravox/engine/core/Int8BufferAttribute.h"
#include "terravox/engine/core/Uint16BufferAttribute.h"
#include "terravox/engine/core/Uint32BufferAttribute.h"
#include "terravox/engine/core/Uint8BufferAttribute.h"

namespace terravox::engine {

namespace {

using terravox_gl::NativeArray;

// A new zero-filled attribute whose array is of `kind`.
std::shared_ptr<BufferAttribute> makeAttribute(NativeArray::Kind kind, size_t length, int itemSize) {
  // Picks the typed subclass that matches the array kind. The new array has the source's length,
  // so a later copy fills it completely.
  switch (kind) {
    case NativeArray::Kind::Float32:
      return std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array(length), itemSize);
    case NativeArray::Kind::Uint8:
      return std::make_shared<Uint8BufferAttribute>(terravox_gl::Uint8Array(length), itemSize);
    case NativeArray::Kind::Uint16:
      return std::make_shared<Uint16BufferAttribute>(terravox_gl::Uint16Array(length), itemSize);
    case NativeArray::Kind::Uint32:
      return std::make_shared<Uint32BufferAttribute>(terravox_gl::Uint32Array(length), itemSize);
    case NativeArray::Kind::Int8:
      return std::make_shared<Int8BufferAttribute>(terravox_gl::Int8Array(length), itemSize);
    case NativeArray::Kind::Int16:
      return std::make_shared<Int16BufferAttribute>(terravox_gl::Int16Array(length), itemSize);
    case NativeArray::Kind::Int32:
      return std::make_shared<Int32BufferAttribute>(terravox_gl::Int32Array(length), itemSize);
  }
  // Reached only for a kind that none of the cases name.
  throw std::logic_error("BufferAttribute: unknown array kind");
}

}  // namespace

// count rounds down: an array of length 10 with itemSize 3 holds 3 items. array_ must stay
// declared before count_, because count_ is computed from it here.
BufferAttribute::BufferAttribute(std::unique_ptr<NativeArray> array, int itemSize, bool normalized, std::string type)
    : BaseBufferAttribute(itemSize, std::move(type), normalized),
      array_(std::move(array)),
      count_(array_->length() / static_cast<size_t>(itemSize)) {}

std::optional<Number> BufferAttribute::getAt(size_t element) const {
  if (element >= array_->length()) return std::nullopt;
  return numberOf(*array_, element);
}

// Elements of a partial last item stay readable. With itemSize 3 and length 10, item 3 component 0
// is element 9 and is returned, while component 1 would be element 10 and gives nothing.
std::optional<Number> BufferAttribute::getComponent(size_t index, size_t component) const {
  // The index is checked before the multiplication, so a huge index cannot wrap round into the array.
  if (component >= static_cast<size_t>(itemSize_) || index >= array_->length()) return std::nullopt;
  return getAt(index * static_cast<size_t>(itemSize_) + component);
}

// For example, with itemSize 3 and length 9, item 2 component 2 is element 8. Item 3 component 0
// would be element 9 and throws.
size_t BufferAttribute::elementOf(size_t index, size_t component) const {
  if (component >= static_cast<size_t>(itemSize_)) {
    throw std::out_of_range("BufferAttribute: component " + std::to_string(component) + " is outside items of size " +
                            std::to_string(itemSize_));
  }
  // The index is checked before the multiplication, so a huge index cannot wrap round into the array.
  if (index >= array_->length() || index * static_cast<size_t>(itemSize_) + component >= array_->length()) {
    throw std::out_of_range("BufferAttribute: item " + std::to_string(index) + " component " +
                            std::to_string(component) + " is outside " + array_->typeName() + " of length " +
                            std::to_string(array_->length()));
  }
  return index * static_cast<size_t>(itemSize_) + component;
}

BufferAttribute& BufferAttribute::setComponent(size_t index, size_t component, double value) {
  array_->setNumberAt(elementOf(index, component), value);
  return *this;
}

BufferAttribute& BufferAttribute::setXYZ(size_t index, double x, double y, double z) {
  // The last component is checked first, so a write that does not fit writes nothing.
  const size_t last = elementOf(index, 2);
  array_->setNumberAt(last - 2, x);
  array_->setNumberAt(last - 1, y);
  array_->setNumberAt(last, z);
  return *this;
}

BufferAttribute& BufferAttribute::setXYZW(size_t index, double x, double y, double z, double w) {
  // The element of w is checked first, so a three-component attribute throws before x, y or z is
  // written.
  const size_t last = elementOf(index, 3);
  array_->setNumberAt(last - 3, x);
  array_->setNumberAt(last - 2, y);
  array_->setNumberAt(last - 1, z);
  array_->setNumberAt(last, w);
  return *this;
}

void BufferAttribute::setNeedsUpdate(bool) {
  // The argument is ignored: every call raises version by one, even setNeedsUpdate(false).
  ++version;
}

BufferAttribute& BufferAttribute::copy(const BufferAttribute& source) {
  // The check comes before any field changes, so a throw leaves this attribute as it was.
  if (source.array_->isFloat() != array_->isFloat()) {
    throw std::invalid_argument("BufferAttribute.copy: cannot copy " + source.array_->typeName() + " into " +
                                array_->typeName());
  }
  name = source.name;
  // itemSize is taken over before count is recomputed below, so the new count uses the source's
  // item size.
  itemSize_ = source.itemSize_;
  normalized = source.normalized;
  type = source.type;
  // usage goes back to StaticDrawUsage instead of taking the source's value.
  usage = StaticDrawUsage;
  // Copies into the existing array. For example, a source of 5 items of size 3 copied into an
  // array of length 12 gives a count of min(5, 12 / 3) = 4.
  array_->copy(*source.array_);
  // Never more items than the array holds: the renderer draws `count` items straight from it.
  count_ = std::min(source.count_, array_->length() / static_cast<size_t>(itemSize_));
  return *this;
}

std::shared_ptr<BaseBufferAttribute> BufferAttribute::clone() const {
  // The copy is freshly made and copy never touches version, so the clone starts at version 0.
  std::shared_ptr<BufferAttribute> copy = makeAttribute(array_->kind(), array_->length(), itemSize_);
  copy->copy(*this);
  return copy;
}

platform::ValueMap BufferAttribute::toJSON() const {
  platform::ValueMap json;
  json["itemSize"] = itemSize_;
  json["type"] = array_->typeName();
  platform::ValueList elements;
  elements.reserve(array_->length());
  // Elements go through numberOf, so integer arrays are written as integers and float arrays as
  // doubles.
  for (size_t i = 0; i < array_->length(); ++i) elements.push_back(numberOf(*array_, i).toValue());
  json["array"] = std::move(elements);
  json["normalized"] = normalized;
  if (name) json["name"] = *name;
  // updateRange is written only when it covers less than the whole array.
  if (!updateRange.isWhole()) {
    json["updateRange"] = platform::ValueMap{{"offset", updateRange.offset}, {"count", updateRange.count}};
  }
  return json;
}

}  // namespace terravox::engine
