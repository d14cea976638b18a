/*
 * Gives one attribute's view into a shared interleaved buffer. Item i, component c maps to element
 * i × stride + offset + c of the buffer's array, and the constructor has already checked that
 * offset and itemSize fit inside one record. Writes go straight into the shared array, so other
 * attributes over the same buffer see them, and upload requests are forwarded to the buffer's
 * version. clone duplicates the buffer for this attribute alone, while cloneOnto lets several
 * attributes be rebuilt over one new buffer; toJSON flattens only this attribute's components.
 */
#include "terravox/engine/core/InterleavedBufferAttribute.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Console.h"

namespace terravox::engine {

InterleavedBufferAttribute::InterleavedBufferAttribute(std::shared_ptr<InterleavedBuffer> data, int itemSize,
                                                       int offset)
    : BaseBufferAttribute(itemSize, "InterleavedBufferAttribute", false), data_(std::move(data)), offset_(offset) {
  if (!data_) throw std::invalid_argument("InterleavedBufferAttribute: the buffer is null");
  // Checked once here so that no read can stray into the next vertex record or past the array.
  if (offset < 0 || offset + itemSize > data_->stride()) {
    throw std::invalid_argument("InterleavedBufferAttribute: offset " + std::to_string(offset) + " and itemSize " +
                                std::to_string(itemSize) + " do not fit the stride " + std::to_string(data_->stride()));
  }
}

std::optional<Number> InterleavedBufferAttribute::getComponent(size_t index, size_t component) const {
  // Together with the constructor's fit check, these bounds keep the element inside the array. For
  // example, with stride 5, offset 3 and itemSize 2, index 1 and component 1 give element 1×5+3+1
  // = 9, the last element of two records.
  if (component >= static_cast<size_t>(itemSize_) || index >= data_->count()) return std::nullopt;
  return numberOf(data_->array(), index * static_cast<size_t>(data_->stride()) + offset_ + component);
}

size_t InterleavedBufferAttribute::elementOf(size_t index, size_t component) const {
  if (component >= static_cast<size_t>(itemSize_) || index >= data_->count()) {
    throw std::out_of_range("InterleavedBufferAttribute: item " + std::to_string(index) + " component " +
                            std::to_string(component) + " is outside " + std::to_string(data_->count()) +
                            " items of size " + std::to_string(itemSize_));
  }
  return index * static_cast<size_t>(data_->stride()) + offset_ + component;
}

InterleavedBufferAttribute& InterleavedBufferAttribute::setXYZ(size_t index, double x, double y, double z) {
  // Checking component 2 also proves that components 0 and 1 exist, so last - 2 cannot underflow;
  // with itemSize 2 the call throws before any element is written.
  const size_t last = elementOf(index, 2);
  terravox_gl::NativeArray& elements = data_->array();
  elements.setNumberAt(last - 2, x);
  elements.setNumberAt(last - 1, y);
  elements.setNumberAt(last, z);
  return *this;
}

InterleavedBufferAttribute& InterleavedBufferAttribute::setXYZW(size_t index, double x, double y, double z, double w) {
  // The same scheme applies with four components: checking component 3 covers the three before it.
  const size_t last = elementOf(index, 3);
  terravox_gl::NativeArray& elements = data_->array();
  elements.setNumberAt(last - 3, x);
  elements.setNumberAt(last - 2, y);
  elements.setNumberAt(last - 1, z);
  elements.setNumberAt(last, w);
  return *this;
}

void InterleavedBufferAttribute::setNeedsUpdate(bool value) {
  data_->setNeedsUpdate(value);
}

std::shared_ptr<BaseBufferAttribute> InterleavedBufferAttribute::clone() const {
  // Each call clones the buffer, so two attributes cloned this way end up on two separate buffers.
  return cloneOnto(data_->clone());
}

std::shared_ptr<InterleavedBufferAttribute> InterleavedBufferAttribute::cloneOnto(
    std::shared_ptr<InterleavedBuffer> data) const {
  auto copy = std::make_shared<InterleavedBufferAttribute>(std::move(data), itemSize_, offset_);
  copy->name = name;
  return copy;
}

platform::ValueMap InterleavedBufferAttribute::toJSON() const {
  platform::Console::print(
      "ENGINE.InterleavedBufferAttribute.toJSON(): Serializing an interlaved buffer attribute will deinterleave "
      "buffer data!.");
  platform::ValueList elements;
  const size_t count = data_->count();
  // getComponent always holds a value here, because i stays below the count and j stays below
  // itemSize.
  elements.reserve(count * static_cast<size_t>(itemSize_));
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = 0; j < static_cast<size_t>(itemSize_); ++j) elements.push_back(getComponent(i, j)->toValue());
  }
  platform::ValueMap json;
  json["itemSize"] = itemSize_;
  // "type" names the whole buffer's array kind, while "array" holds only this attribute's values,
  // for example 3 values per item out of a 5-element record.
  json["type"] = data_->array().typeName();
  json["array"] = std::move(elements);
  json["normalized"] = normalized;
  return json;
}

}  // namespace terravox::engine
